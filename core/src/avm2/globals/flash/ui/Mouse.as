package flash.ui {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_method;
  import __kestrune__.stub_setter;

  [NativeHooks(instance_allocator="class_::refuse_instantiation")]

  public final class Mouse {
    private static var _cursor:String = "auto";

    public static native function hide():void;
    public static native function show():void;

    public static function get cursor():String {
      stub_getter("flash.ui.Mouse", "cursor");
      return _cursor;
    }
    public static function set cursor(value:String):void {
      stub_setter("flash.ui.Mouse", "cursor");
      _cursor = value;
    }
    public static function get supportsCursor():Boolean { return true; }
    public static function get supportsNativeCursor():Boolean { return false; }
    public static function registerCursor(name:String, cursor:*):void {
      stub_method("flash.ui.Mouse", "registerCursor");
    }
    public static function unregisterCursor(name:String):void {
      stub_method("flash.ui.Mouse", "unregisterCursor");
    }
  }
}
