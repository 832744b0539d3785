package flash.net.drm {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_method;

  public class DRMVoucherStoreContext extends flash.net.drm.DRMManagerSession {
    public function DRMVoucherStoreContext() {
      super();
    }
    public function get voucher():flash.net.drm.DRMVoucher {
      stub_getter("flash.net.drm.DRMVoucherStoreContext", "voucher");
      return null;
    }
    public function getVoucherFromStore(inMetadata:flash.net.drm.DRMContentData):void {
      stub_method("flash.net.drm.DRMVoucherStoreContext", "getVoucherFromStore");
    }
  }
}
