package flash.accessibility {
  import __kestrune__.stub_method;
  import flash.display.DisplayObject;

  // The screen-reader bridge; no screen reader is ever attached here.
  [NativeHooks(instance_allocator="class_::refuse_instantiation")]
  public final class Accessibility {
    public static function get active():Boolean { return false; }
    public static function sendEvent(source:DisplayObject, childID:uint, eventType:uint, nonHTML:Boolean = false):void {
      stub_method("flash.accessibility.Accessibility", "sendEvent");
    }
    public static function updateProperties():void {
      stub_method("flash.accessibility.Accessibility", "updateProperties");
    }
  }
}
