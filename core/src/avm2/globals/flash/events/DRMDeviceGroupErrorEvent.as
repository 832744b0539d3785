package flash.events {
  // A device group change failed.
  public class DRMDeviceGroupErrorEvent extends ErrorEvent {
    public static const ADD_TO_DEVICE_GROUP_ERROR:String = "addToDeviceGroupError";
    public static const REMOVE_FROM_DEVICE_GROUP_ERROR:String = "removeFromDeviceGroupError";

    private var _subErrorID:int;
    private var _deviceGroup:Object;
    private var _systemUpdateNeeded:Boolean;
    private var _drmUpdateNeeded:Boolean;

    public function DRMDeviceGroupErrorEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false,
                                             errorDetail:String = "", errorCode:int = 0, subErrorID:int = 0,
                                             deviceGroup:Object = null, systemUpdateNeeded:Boolean = false,
                                             drmUpdateNeeded:Boolean = false) {
      super(type, bubbles, cancelable, errorDetail, errorCode);
      _subErrorID = subErrorID;
      _deviceGroup = deviceGroup;
      _systemUpdateNeeded = systemUpdateNeeded;
      _drmUpdateNeeded = drmUpdateNeeded;
    }

    public function get subErrorID():int { return _subErrorID; }
    public function set subErrorID(value:int):void { _subErrorID = value; }
    public function get deviceGroup():Object { return _deviceGroup; }
    public function set deviceGroup(value:Object):void { _deviceGroup = value; }
    public function get systemUpdateNeeded():Boolean { return _systemUpdateNeeded; }
    public function get drmUpdateNeeded():Boolean { return _drmUpdateNeeded; }

    override public function clone():Event {
      return new DRMDeviceGroupErrorEvent(type, bubbles, cancelable, text, errorID, _subErrorID, _deviceGroup,
                                          _systemUpdateNeeded, _drmUpdateNeeded);
    }
    override public function toString():String {
      return formatToString("DRMDeviceGroupErrorEvent", "type", "bubbles", "cancelable", "eventPhase", "text",
                            "errorID", "subErrorID", "deviceGroup", "systemUpdateNeeded", "drmUpdateNeeded");
    }
  }
}
