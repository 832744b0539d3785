package flash.net.drm {
  import __kestrune__.stub_method;

  public class DRMResetContext extends flash.net.drm.DRMManagerSession {
    public function DRMResetContext(isAutoReset:Boolean) {
      super();
    }
    public var m_isAutoReset:Boolean;
    public function doReset():void {
      stub_method("flash.net.drm.DRMResetContext", "doReset");
    }
  }
}
