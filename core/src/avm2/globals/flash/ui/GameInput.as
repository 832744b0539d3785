package flash.ui {
  import flash.events.EventDispatcher;

  // Game controllers, of which this host has none.
  public final class GameInput extends EventDispatcher {
    public function GameInput() {
    }

    public static function get isSupported():Boolean { return false; }
    public static function get numDevices():int { return 0; }
    // No device is ever attached, so every index is out of range.
    public static function getDeviceAt(index:int):GameInputDevice {
      throw new RangeError("Error #2006: The supplied index is out of bounds.", 2006);
    }
  }
}
