package flash.text.engine {
  import flash.events.EventDispatcher;
  import flash.utils.getQualifiedClassName;

  // A node of a TextBlock's content. Only its three library kinds are ever
  // laid out; a script subclass of this class itself has no kind.
  [NativeHooks(instance_allocator="flash::text::engine::content_element::allocate")]
  public class ContentElement {
    public static const GRAPHIC_ELEMENT:uint = 65007;

    public var userData:*;

    public function ContentElement(elementFormat:ElementFormat = null, eventMirror:EventDispatcher = null,
                                   textRotation:String = "rotate0") {
      if (getQualifiedClassName(this) == "flash.text.engine::ContentElement") {
        throw new ArgumentError("Error #2012: ContentElement class cannot be instantiated.", 2012);
      }
      this.elementFormat = elementFormat;
    }

    public native function get text():String;
    public native function get rawText():String;
    public native function get elementFormat():flash.text.engine.ElementFormat;
    public native function set elementFormat(value:flash.text.engine.ElementFormat):void;
    public native function get eventMirror():flash.events.EventDispatcher;
    public native function set eventMirror(value:flash.events.EventDispatcher):void;
    public native function get textRotation():String;
    public native function set textRotation(value:String):void;
    public native function get textBlock():flash.text.engine.TextBlock;
    public native function get groupElement():flash.text.engine.GroupElement;
    public native function get textBlockBeginIndex():int;
  }
}
