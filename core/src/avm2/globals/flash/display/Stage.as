package flash.display {
  import __kestrune__.stub_setter;
  import __kestrune__.stub_getter;
  import flash.errors.IllegalOperationError;
  [NativeHooks(instance_allocator="class_::refuse_instantiation")]
  public class Stage extends DisplayObjectContainer {
    public native function get align():String;
    public native function set align(value:String):void;
    public native function get scaleMode():String;
    public native function set scaleMode(value:String):void;
    public native function get displayState():String;
    public native function set displayState(value:String):void;
    public native function get quality():String;
    public native function set quality(value:String):void;
    public native function get frameRate():Number;
    public native function set frameRate(value:Number):void;
    public native function get stageWidth():int;
    public native function set stageWidth(value:int):void;
    public native function get stageHeight():int;
    public native function set stageHeight(value:int):void;
    public native function get color():uint;
    public native function set color(value:uint):void;
    public native function get focus():flash.display.InteractiveObject;
    public native function set focus(value:flash.display.InteractiveObject):void;
    public native function get stageFocusRect():Boolean;
    public native function set stageFocusRect(value:Boolean):void;
    public native function get showDefaultContextMenu():Boolean;
    public native function set showDefaultContextMenu(value:Boolean):void;
    public native function get browserZoomFactor():Number;
    public native function get contentsScaleFactor():Number;
    public native function get fullScreenWidth():uint;
    public native function get fullScreenHeight():uint;
    public native function get allowsFullScreen():Boolean;
    public native function get allowsFullScreenInteractive():Boolean;
    public native function get stage3Ds():Vector.<flash.display.Stage3D>;
    public native function invalidate():void;

    // The stage's tab order is its root's: the getter reads the stage's own
    // switch, the setter passes to the content at depth 0.
    override public native function set tabChildren(value:Boolean):void;

    // The stage is placed and drawn by the window: what would move, hide,
    // name or filter it is refused.
    private function unsupported():void {
      throw new IllegalOperationError("Error #2071: The Stage class does not implement this property or method.", 2071);
    }
    override public function set x(value:Number):void { unsupported(); }
    override public function set y(value:Number):void { unsupported(); }
    override public function set z(value:Number):void { unsupported(); }
    override public function set rotation(value:Number):void { unsupported(); }
    override public function set rotationX(value:Number):void { unsupported(); }
    override public function set rotationY(value:Number):void { unsupported(); }
    override public function set rotationZ(value:Number):void { unsupported(); }
    override public function set scaleX(value:Number):void { unsupported(); }
    override public function set scaleY(value:Number):void { unsupported(); }
    override public function set scaleZ(value:Number):void { unsupported(); }
    override public function set alpha(value:Number):void { unsupported(); }
    override public function set visible(value:Boolean):void { unsupported(); }
    override public function set name(value:String):void { unsupported(); }
    override public function set mask(value:flash.display.DisplayObject):void { unsupported(); }
    override public function set filters(value:Array):void { unsupported(); }
    override public function set cacheAsBitmap(value:Boolean):void { unsupported(); }
    override public function set opaqueBackground(value:Object):void { unsupported(); }
    override public function set scrollRect(value:flash.geom.Rectangle):void { unsupported(); }
    override public function set blendMode(value:String):void { unsupported(); }
    override public function set transform(value:flash.geom.Transform):void { unsupported(); }
    override public function set accessibilityProperties(value:flash.accessibility.AccessibilityProperties):void { unsupported(); }
    override public function set scale9Grid(value:flash.geom.Rectangle):void { unsupported(); }
    override public function set tabEnabled(value:Boolean):void { unsupported(); }
    override public function set tabIndex(value:int):void { unsupported(); }
    override public function set focusRect(value:Object):void { unsupported(); }
    override public function set mouseEnabled(value:Boolean):void { unsupported(); }
    override public function set contextMenu(value:NativeMenu):void { unsupported(); }
  
    // Members of hosts this one is not: no colour correction, no stage
    // video, no soft keyboard, no mouse lock, no GPU window mode.
    public function get colorCorrection():String { return "default"; }
    public function set colorCorrection(value:String):void { stub_setter("flash.display.Stage", "colorCorrection"); }
    public function get colorCorrectionSupport():String { return "unsupported"; }
    public function get displayContextInfo():String {
      stub_getter("flash.display.Stage", "displayContextInfo");
      return null;
    }
    private var _fullScreenSourceRect:flash.geom.Rectangle = null;
    public function get fullScreenSourceRect():flash.geom.Rectangle { return _fullScreenSourceRect; }
    public function set fullScreenSourceRect(value:flash.geom.Rectangle):void {
      stub_setter("flash.display.Stage", "fullScreenSourceRect");
      _fullScreenSourceRect = value;
    }
    public function isFocusInaccessible():Boolean { return false; }
    public function get mouseLock():Boolean { return false; }
    public function set mouseLock(value:Boolean):void { stub_setter("flash.display.Stage", "mouseLock"); }
    public function get softKeyboardRect():flash.geom.Rectangle { return new flash.geom.Rectangle(0, 0, 0, 0); }
    public function get stageVideos():Vector.<Object> { return new Vector.<Object>(); }
    public function get wmodeGPU():Boolean { return false; }
}
}
