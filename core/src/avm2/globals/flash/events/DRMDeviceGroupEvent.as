package flash.events {
  // A device group change completed.
  public class DRMDeviceGroupEvent extends Event {
    public static const ADD_TO_DEVICE_GROUP_COMPLETE:String = "addToDeviceGroupComplete";
    public static const REMOVE_FROM_DEVICE_GROUP_COMPLETE:String = "removeFromDeviceGroupComplete";

    private var _deviceGroup:Object;

    public function DRMDeviceGroupEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false,
                                        deviceGroup:Object = null) {
      super(type, bubbles, cancelable);
      _deviceGroup = deviceGroup;
    }

    public function get deviceGroup():Object { return _deviceGroup; }
    public function set deviceGroup(value:Object):void { _deviceGroup = value; }

    override public function clone():Event {
      return new DRMDeviceGroupEvent(type, bubbles, cancelable, _deviceGroup);
    }
    override public function toString():String {
      return formatToString("DRMDeviceGroupEvent", "type", "bubbles", "cancelable", "eventPhase", "deviceGroup");
    }
  }
}
