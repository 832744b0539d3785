package flash.net.drm {
  import __kestrune__.stub_method;
  import flash.events.EventDispatcher;
  import flash.utils.ByteArray;

  public class DRMURLDownloadContext extends flash.events.EventDispatcher {
    public function DRMURLDownloadContext() {
      super();
    }
    public function httpGetASync(url:String):void {
      stub_method("flash.net.drm.DRMURLDownloadContext", "httpGetASync");
    }
    public function httpPostAndReceiveASync(url:String, headerName:String, headerValue:String, data:flash.utils.ByteArray, serverType:uint):void {
      stub_method("flash.net.drm.DRMURLDownloadContext", "httpPostAndReceiveASync");
    }
  }
}
