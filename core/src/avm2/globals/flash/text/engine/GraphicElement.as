package flash.text.engine {
  import flash.display.DisplayObject;
  import flash.events.EventDispatcher;
  import __kestrune__.stub_constructor;
  import __kestrune__.stub_getter;
  import __kestrune__.stub_setter;

  // A graphic placed in the text; kept in the tree, never laid out.
  public final class GraphicElement extends ContentElement {
    public function GraphicElement(graphic:DisplayObject = null, elementWidth:Number = 15,
                                   elementHeight:Number = 15, elementFormat:ElementFormat = null,
                                   eventMirror:EventDispatcher = null, textRotation:String = "rotate0") {
      super(elementFormat, eventMirror, textRotation);
      stub_constructor("flash.text.engine.GraphicElement");
      init();
    }

    private native function init():void;

    public function get graphic():DisplayObject {
      stub_getter("flash.text.engine.GraphicElement", "graphic");
      return null;
    }
    public function set graphic(value:DisplayObject):void {
      stub_setter("flash.text.engine.GraphicElement", "graphic");
    }
    public function get elementWidth():Number {
      stub_getter("flash.text.engine.GraphicElement", "elementWidth");
      return 15;
    }
    public function set elementWidth(value:Number):void {
      stub_setter("flash.text.engine.GraphicElement", "elementWidth");
    }
    public function get elementHeight():Number {
      stub_getter("flash.text.engine.GraphicElement", "elementHeight");
      return 15;
    }
    public function set elementHeight(value:Number):void {
      stub_setter("flash.text.engine.GraphicElement", "elementHeight");
    }
  }
}
