package flash.net.drm {
  import __kestrune__.stub_getter;

  public final class VoucherAccessInfo {
    public function VoucherAccessInfo() {
    }
    public function get authenticationMethod():String {
      stub_getter("flash.net.drm.VoucherAccessInfo", "authenticationMethod");
      return "";
    }
    public function get deviceGroup():flash.net.drm.DRMDeviceGroup {
      stub_getter("flash.net.drm.VoucherAccessInfo", "deviceGroup");
      return null;
    }
    public function get displayName():String {
      stub_getter("flash.net.drm.VoucherAccessInfo", "displayName");
      return "";
    }
    public function get domain():String {
      stub_getter("flash.net.drm.VoucherAccessInfo", "domain");
      return "";
    }
    public function get policyID():String {
      stub_getter("flash.net.drm.VoucherAccessInfo", "policyID");
      return "";
    }
  }
}
