package flash.net.drm {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_method;
  import flash.utils.ByteArray;

  public class DRMContentData {
    public function DRMContentData(rawData:flash.utils.ByteArray = null) {
    }
    public function get authenticationMethod():String {
      stub_getter("flash.net.drm.DRMContentData", "authenticationMethod");
      return "";
    }
    public function get domain():String {
      stub_getter("flash.net.drm.DRMContentData", "domain");
      return "";
    }
    public function get licenseID():String {
      stub_getter("flash.net.drm.DRMContentData", "licenseID");
      return "";
    }
    public function get serverURL():String {
      stub_getter("flash.net.drm.DRMContentData", "serverURL");
      return "";
    }
    public function getVoucherAccessInfo():Vector.<flash.net.drm.VoucherAccessInfo> {
      stub_method("flash.net.drm.DRMContentData", "getVoucherAccessInfo");
      return new Vector.<flash.net.drm.VoucherAccessInfo>();
    }
  }
}
