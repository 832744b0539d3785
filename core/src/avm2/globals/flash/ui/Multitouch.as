package flash.ui {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_setter;

  // Touch input as a machine without a touch screen has it: no touch points,
  // no gestures, and the input mode kept as set.
  [NativeHooks(instance_allocator="class_::refuse_instantiation")]
  public final class Multitouch {
    private static var _inputMode:String = "gesture";
    private static var _mapTouchToMouse:Boolean = true;

    public static function get inputMode():String { return _inputMode; }
    public static function set inputMode(value:String):void {
      stub_setter("flash.ui.Multitouch", "inputMode");
      _inputMode = value;
    }
    public static function get mapTouchToMouse():Boolean { return _mapTouchToMouse; }
    public static function set mapTouchToMouse(value:Boolean):void {
      stub_setter("flash.ui.Multitouch", "mapTouchToMouse");
      _mapTouchToMouse = value;
    }
    public static function get maxTouchPoints():int {
      stub_getter("flash.ui.Multitouch", "maxTouchPoints");
      return 0;
    }
    public static function get supportedGestures():Vector.<String> {
      stub_getter("flash.ui.Multitouch", "supportedGestures");
      return null;
    }
    public static function get supportsGestureEvents():Boolean { return false; }
    public static function get supportsTouchEvents():Boolean { return false; }
  }
}
