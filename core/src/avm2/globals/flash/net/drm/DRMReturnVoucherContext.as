package flash.net.drm {
  import __kestrune__.stub_method;

  public class DRMReturnVoucherContext extends flash.net.drm.DRMManagerSession {
    public function DRMReturnVoucherContext() {
      super();
    }
    public function returnVoucher(inServerURL:String, immediateCommit:Boolean, licenseID:String, policyID:String):void {
      stub_method("flash.net.drm.DRMReturnVoucherContext", "returnVoucher");
    }
  }
}
