package flash.events {
  import flash.ui.GameInputDevice;

  // A game input device came or went.
  public final class GameInputEvent extends Event {
    public static const DEVICE_ADDED:String = "deviceAdded";
    public static const DEVICE_REMOVED:String = "deviceRemoved";
    public static const DEVICE_UNUSABLE:String = "deviceUnusable";

    private var _device:GameInputDevice;

    public function GameInputEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false,
                                   device:GameInputDevice = null) {
      super(type, bubbles, cancelable);
      _device = device;
    }

    public function get device():GameInputDevice { return _device; }

    override public function clone():Event {
      return new GameInputEvent(type, bubbles, cancelable, _device);
    }
    override public function toString():String {
      return formatToString("GameInputEvent", "type", "bubbles", "cancelable", "eventPhase", "device");
    }
  }
}
