package flash.profiler {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_method;

  public class Telemetry {
    public function Telemetry() {
    }
    public static function get connected():Boolean {
      stub_getter("flash.profiler.Telemetry", "connected");
      return false;
    }
    public static function get spanMarker():Number {
      stub_getter("flash.profiler.Telemetry", "spanMarker");
      return 0;
    }
    public static function registerCommandHandler(commandName:String, handler:*):Boolean {
      stub_method("flash.profiler.Telemetry", "registerCommandHandler");
      return false;
    }
    public static function sendMetric(metric:String, value:*):void {
      stub_method("flash.profiler.Telemetry", "sendMetric");
    }
    public static function sendSpanMetric(metric:String, startSpanMarker:Number, value:* = undefined):void {
      stub_method("flash.profiler.Telemetry", "sendSpanMetric");
    }
    public static function unregisterCommandHandler(commandName:String):Boolean {
      stub_method("flash.profiler.Telemetry", "unregisterCommandHandler");
      return false;
    }
  }
}
