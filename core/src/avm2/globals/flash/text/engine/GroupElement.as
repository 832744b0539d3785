package flash.text.engine {
  import __kestrune__.stub_method;
  import flash.events.EventDispatcher;

  // An ordered list of content elements laid out one after another.
  public final class GroupElement extends ContentElement {
    public function GroupElement(elements:Vector.<ContentElement> = null, elementFormat:ElementFormat = null,
                                 eventMirror:EventDispatcher = null, textRotation:String = "rotate0") {
      super(elementFormat, eventMirror, textRotation);
      init();
      setElements(elements);
    }

    private native function init():void;
    public native function get elementCount():int;
    public native function getElementAt(index:int):flash.text.engine.ContentElement;
    public native function setElements(value:Vector.<flash.text.engine.ContentElement>):void;
    public native function replaceElements(beginIndex:int, endIndex:int,
                                           newElements:Vector.<flash.text.engine.ContentElement>):Vector.<flash.text.engine.ContentElement>;

    public function getElementIndex(element:ContentElement):int {
      for (var i:int = 0; i < elementCount; i++) {
        if (getElementAt(i) == element) return i;
      }
      return -1;
    }

    public function splitTextElement(elementIndex:int, splitIndex:int):TextElement {
      var element:TextElement = getElementAt(elementIndex) as TextElement;
      if (element == null) {
        throw new ArgumentError("Error #2004: One of the parameters is invalid.", 2004);
      }
      var whole:String = element.text == null ? "" : element.text;
      if (splitIndex < 0 || splitIndex >= whole.length) {
        throw new RangeError("Error #2006: The supplied index is out of bounds.", 2006);
      }
      element.text = whole.slice(0, splitIndex);
      var rest:TextElement = new TextElement(whole.slice(splitIndex));
      replaceElements(elementIndex + 1, elementIndex + 1, Vector.<ContentElement>([rest]));
      return rest;
    }

    public function getElementAtCharIndex(charIndex:int):flash.text.engine.ContentElement {
      stub_method("flash.text.engine.GroupElement", "getElementAtCharIndex");
      return null;
    }
    public function groupElements(beginIndex:int, endIndex:int):flash.text.engine.GroupElement {
      stub_method("flash.text.engine.GroupElement", "groupElements");
      return null;
    }
    public function mergeTextElements(beginIndex:int, endIndex:int):flash.text.engine.TextElement {
      stub_method("flash.text.engine.GroupElement", "mergeTextElements");
      return null;
    }
    public function ungroupElements(groupIndex:int):void {
      stub_method("flash.text.engine.GroupElement", "ungroupElements");
    }
  }
}
