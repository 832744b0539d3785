package flash.text.engine {
  import flash.events.EventDispatcher;

  // A run of text in one format.
  public final class TextElement extends ContentElement {
    public function TextElement(text:String = null, elementFormat:ElementFormat = null,
                                eventMirror:EventDispatcher = null, textRotation:String = "rotate0") {
      super(elementFormat, eventMirror, textRotation);
      init();
      this.text = text;
    }

    private native function init():void;
    public native function set text(value:String):void;

    public function replaceText(beginIndex:int, endIndex:int, newText:String):void {
      var current:String = text == null ? "" : text;
      if (beginIndex < 0 || beginIndex > current.length || endIndex < 0 || endIndex > current.length) {
        throw new RangeError("Error #2006: The supplied index is out of bounds.", 2006);
      }
      text = current.slice(0, beginIndex) + newText + current.slice(endIndex);
    }
  }
}
