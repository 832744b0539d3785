package flash.text {
  import flash.display.DisplayObject;

  // The script view of static text: made only by the timeline.
  [NativeHooks(instance_allocator="class_::refuse_instantiation")]
  public final class StaticText extends DisplayObject {
    public native function get text():String;
  }
}
