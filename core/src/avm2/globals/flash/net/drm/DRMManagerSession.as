package flash.net.drm {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_method;
  import __kestrune__.stub_setter;
  import flash.events.EventDispatcher;

  public class DRMManagerSession extends flash.events.EventDispatcher {
    public function DRMManagerSession() {
      super();
    }
    public var m_isInSession:Boolean;
    public function get metadata():flash.net.drm.DRMContentData {
      stub_getter("flash.net.drm.DRMManagerSession", "metadata");
      return null;
    }
    public function set metadata(value:flash.net.drm.DRMContentData):void {
      stub_setter("flash.net.drm.DRMManagerSession", "metadata");
    }
    public function checkStatus():uint {
      stub_method("flash.net.drm.DRMManagerSession", "checkStatus");
      return 0;
    }
    public function errorCodeToThrow(errorCode:uint):void {
      stub_method("flash.net.drm.DRMManagerSession", "errorCodeToThrow");
    }
    public function getLastError():uint {
      stub_method("flash.net.drm.DRMManagerSession", "getLastError");
      return 0;
    }
    public function getLastServerErrorString():String {
      stub_method("flash.net.drm.DRMManagerSession", "getLastServerErrorString");
      return "";
    }
    public function getLastSubErrorID():uint {
      stub_method("flash.net.drm.DRMManagerSession", "getLastSubErrorID");
      return 0;
    }
    public function issueDRMErrorEvent(metadata:flash.net.drm.DRMContentData, errorID:int, subErrorID:int, serverErrorString:String):void {
      stub_method("flash.net.drm.DRMManagerSession", "issueDRMErrorEvent");
    }
    public function issueDRMStatusEvent(inMetadata:flash.net.drm.DRMContentData, voucher:flash.net.drm.DRMVoucher):* {
      stub_method("flash.net.drm.DRMManagerSession", "issueDRMStatusEvent");
      return null;
    }
    public function onSessionComplete():void {
      stub_method("flash.net.drm.DRMManagerSession", "onSessionComplete");
    }
    public function onSessionError():void {
      stub_method("flash.net.drm.DRMManagerSession", "onSessionError");
    }
    public function setTimerUp():void {
      stub_method("flash.net.drm.DRMManagerSession", "setTimerUp");
    }
  }
}
