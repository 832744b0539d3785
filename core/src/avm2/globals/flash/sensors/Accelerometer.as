package flash.sensors {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_method;
  import flash.events.EventDispatcher;

  public class Accelerometer extends flash.events.EventDispatcher {
    public function Accelerometer() {
      super();
    }
    public function get muted():Boolean {
      stub_getter("flash.sensors.Accelerometer", "muted");
      return false;
    }
    public static function get isSupported():Boolean {
      return false;
    }
    public function setRequestedUpdateInterval(interval:Number):void {
      stub_method("flash.sensors.Accelerometer", "setRequestedUpdateInterval");
    }
  }
}
