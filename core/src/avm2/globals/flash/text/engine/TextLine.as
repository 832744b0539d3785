package flash.text.engine {
  import flash.events.EventDispatcher;
  import flash.display.DisplayObject;
  import flash.display.DisplayObjectContainer;
  import flash.display.NativeMenu;
  import flash.errors.IllegalOperationError;
  import flash.geom.Rectangle;
  import __kestrune__.stub_getter;
  import __kestrune__.stub_method;

  // A line a TextBlock made: drawn, bounded and hit through the text field
  // that holds its text. Scripts cannot make one themselves.
  [NativeHooks(instance_allocator="class_::refuse_instantiation")]
  public final class TextLine extends DisplayObjectContainer {
    public static const MAX_LINE_WIDTH:int = 1000000;

    public var userData:*;

    public native function get validity():String;
    public native function set validity(value:String):void;
    public native function get textBlock():flash.text.engine.TextBlock;
    public native function setTextBlock(value:flash.text.engine.TextBlock):void;
    public native function get previousLine():flash.text.engine.TextLine;
    public native function get nextLine():flash.text.engine.TextLine;
    public native function get textWidth():Number;
    public native function get textHeight():Number;
    public native function get rawTextLength():int;
    public native function get textBlockBeginIndex():int;
    public native function get specifiedWidth():Number;

    private static function unsupported():void {
      throw new IllegalOperationError("The TextLine class does not implement this property or method.", 2181);
    }

    public function get ascent():Number {
      stub_getter("flash.text.engine.TextLine", "ascent");
      return 12;
    }
    public function get descent():Number {
      stub_getter("flash.text.engine.TextLine", "descent");
      return 3;
    }
    public function get totalAscent():Number {
      stub_getter("flash.text.engine.TextLine", "totalAscent");
      return 12;
    }
    public function get totalDescent():Number {
      stub_getter("flash.text.engine.TextLine", "totalDescent");
      return 3;
    }
    public function get unjustifiedTextWidth():Number {
      stub_getter("flash.text.engine.TextLine", "unjustifiedTextWidth");
      return specifiedWidth;
    }
    public function get hasGraphicElement():Boolean {
      stub_getter("flash.text.engine.TextLine", "hasGraphicElement");
      return false;
    }
    public function get hasTabs():Boolean {
      stub_getter("flash.text.engine.TextLine", "hasTabs");
      return false;
    }
    public function get atomCount():int {
      stub_getter("flash.text.engine.TextLine", "atomCount");
      return rawTextLength;
    }
    public function getBaselinePosition(baseline:String):Number {
      stub_method("flash.text.engine.TextLine", "getBaselinePosition");
      return 0;
    }
    public function getAtomIndexAtPoint(stageX:Number, stageY:Number):int {
      stub_method("flash.text.engine.TextLine", "getAtomIndexAtPoint");
      return -1;
    }
    public function getAtomIndexAtCharIndex(charIndex:int):int {
      stub_method("flash.text.engine.TextLine", "getAtomIndexAtCharIndex");
      return -1;
    }
    public function getAtomBidiLevel(atomIndex:int):int {
      stub_method("flash.text.engine.TextLine", "getAtomBidiLevel");
      return 0;
    }
    public function getAtomTextBlockBeginIndex(atomIndex:int):int {
      stub_method("flash.text.engine.TextLine", "getAtomTextBlockBeginIndex");
      return 0;
    }
    public function getAtomTextBlockEndIndex(atomIndex:int):int {
      stub_method("flash.text.engine.TextLine", "getAtomTextBlockEndIndex");
      return 0;
    }
    public function getAtomBounds(atomIndex:int):Rectangle {
      stub_method("flash.text.engine.TextLine", "getAtomBounds");
      return new Rectangle(0, 0, 0, 0);
    }
    public function getAtomCenter(atomIndex:int):Number {
      stub_method("flash.text.engine.TextLine", "getAtomCenter");
      return 1;
    }
    public function getAtomGraphic(atomIndex:int):DisplayObject {
      stub_method("flash.text.engine.TextLine", "getAtomGraphic");
      return null;
    }
    public function getAtomTextRotation(atomIndex:int):String {
      stub_method("flash.text.engine.TextLine", "getAtomTextRotation");
      return TextRotation.ROTATE_0;
    }
    public function getAtomWordBoundaryOnLeft(atomIndex:int):Boolean {
      stub_method("flash.text.engine.TextLine", "getAtomWordBoundaryOnLeft");
      return false;
    }
    public function flushAtomData():void {
    }

    override public function set contextMenu(value:NativeMenu):void {
      unsupported();
    }
    override public function set focusRect(value:Object):void {
      unsupported();
    }
    override public function set tabChildren(value:Boolean):void {
      unsupported();
    }
    override public function set tabEnabled(value:Boolean):void {
      unsupported();
    }
    override public function set tabIndex(value:int):void {
      unsupported();
    }

    public function get mirrorRegions():Vector.<flash.text.engine.TextLineMirrorRegion> {
      stub_getter("flash.text.engine.TextLine", "mirrorRegions");
      return new Vector.<flash.text.engine.TextLineMirrorRegion>();
    }
    public function get totalHeight():Number {
      stub_getter("flash.text.engine.TextLine", "totalHeight");
      return 0;
    }
    public function dump():String {
      stub_method("flash.text.engine.TextLine", "dump");
      return "";
    }
    public function getMirrorRegion(mirror:flash.events.EventDispatcher):flash.text.engine.TextLineMirrorRegion {
      stub_method("flash.text.engine.TextLine", "getMirrorRegion");
      return null;
    }
  }
}
