package flash.net.drm {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_method;
  import flash.utils.ByteArray;

  [NativeHooks(instance_allocator="class_::refuse_instantiation")]
  public class DRMVoucher {
    public function DRMVoucher() {
    }
    public function get licenseID():String {
      stub_getter("flash.net.drm.DRMVoucher", "licenseID");
      return "";
    }
    public function get offlineLeaseEndDate():Date {
      stub_getter("flash.net.drm.DRMVoucher", "offlineLeaseEndDate");
      return null;
    }
    public function get offlineLeaseStartDate():Date {
      stub_getter("flash.net.drm.DRMVoucher", "offlineLeaseStartDate");
      return null;
    }
    public function get playbackTimeWindow():flash.net.drm.DRMPlaybackTimeWindow {
      stub_getter("flash.net.drm.DRMVoucher", "playbackTimeWindow");
      return null;
    }
    public function get policies():* {
      stub_getter("flash.net.drm.DRMVoucher", "policies");
      return null;
    }
    public function get policyID():String {
      stub_getter("flash.net.drm.DRMVoucher", "policyID");
      return "";
    }
    public function get serverURL():String {
      stub_getter("flash.net.drm.DRMVoucher", "serverURL");
      return "";
    }
    public function get voucherEndDate():Date {
      stub_getter("flash.net.drm.DRMVoucher", "voucherEndDate");
      return null;
    }
    public function get voucherStartDate():Date {
      stub_getter("flash.net.drm.DRMVoucher", "voucherStartDate");
      return null;
    }
    public function toByteArray():flash.utils.ByteArray {
      stub_method("flash.net.drm.DRMVoucher", "toByteArray");
      return null;
    }
  }
}
