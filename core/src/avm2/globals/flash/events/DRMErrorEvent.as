package flash.events {
  // Protected content could not be played.
  public class DRMErrorEvent extends ErrorEvent {
    public static const DRM_ERROR:String = "drmError";
    public static const DRM_LOAD_DEVICEID_ERROR:String = "drmLoadDeviceIdError";

    private var _subErrorID:int;
    private var _contentData:Object;
    private var _systemUpdateNeeded:Boolean;
    private var _drmUpdateNeeded:Boolean;

    public function DRMErrorEvent(type:String = "drmError", bubbles:Boolean = false, cancelable:Boolean = false,
                                  inErrorDetail:String = "", inErrorCode:int = 0, insubErrorID:int = 0,
                                  inMetadata:Object = null, inSystemUpdateNeeded:Boolean = false,
                                  inDrmUpdateNeeded:Boolean = false) {
      super(type, bubbles, cancelable, inErrorDetail, inErrorCode);
      _subErrorID = insubErrorID;
      _contentData = inMetadata;
      _systemUpdateNeeded = inSystemUpdateNeeded;
      _drmUpdateNeeded = inDrmUpdateNeeded;
    }

    public function get subErrorID():int { return _subErrorID; }
    public function get contentData():Object { return _contentData; }
    public function set contentData(value:Object):void { _contentData = value; }
    public function get systemUpdateNeeded():Boolean { return _systemUpdateNeeded; }
    public function get drmUpdateNeeded():Boolean { return _drmUpdateNeeded; }

    override public function clone():Event {
      return new DRMErrorEvent(type, bubbles, cancelable, text, errorID, _subErrorID, _contentData,
                               _systemUpdateNeeded, _drmUpdateNeeded);
    }
    override public function toString():String {
      return formatToString("DRMErrorEvent", "type", "bubbles", "cancelable", "eventPhase", "text", "errorID",
                            "subErrorID", "contentData", "systemUpdateNeeded", "drmUpdateNeeded");
    }
  }
}
