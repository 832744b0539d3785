package flash.display {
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
  }
}
