package flash.net.drm {
  import __kestrune__.stub_method;
  import flash.utils.ByteArray;

  public class DRMStoreVoucherContext extends flash.net.drm.DRMManagerSession {
    public function DRMStoreVoucherContext(voucher:flash.utils.ByteArray) {
      super();
    }
    public function doStoreVoucher():void {
      stub_method("flash.net.drm.DRMStoreVoucherContext", "doStoreVoucher");
    }
  }
}
