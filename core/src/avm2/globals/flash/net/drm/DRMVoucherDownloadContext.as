package flash.net.drm {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_method;

  public class DRMVoucherDownloadContext extends flash.net.drm.DRMManagerSession {
    public function DRMVoucherDownloadContext() {
      super();
    }
    public function get voucher():flash.net.drm.DRMVoucher {
      stub_getter("flash.net.drm.DRMVoucherDownloadContext", "voucher");
      return null;
    }
    public function download(inMetadata:flash.net.drm.DRMContentData, previewVoucher:Boolean = false):void {
      stub_method("flash.net.drm.DRMVoucherDownloadContext", "download");
    }
  }
}
