package flash.display {
  import flash.geom.Point;

  [NativeHooks(instance_allocator="class_::refuse_instantiation")]

  public class DisplayObjectContainer extends InteractiveObject {
    public native function addChild(child:flash.display.DisplayObject):flash.display.DisplayObject;
    public native function addChildAt(child:flash.display.DisplayObject, index:int):flash.display.DisplayObject;
    public native function removeChild(child:flash.display.DisplayObject):flash.display.DisplayObject;
    public native function removeChildAt(index:int):flash.display.DisplayObject;
    public native function removeChildren(beginIndex:int = 0, endIndex:int = 2147483647):void;
    public native function getChildAt(index:int):flash.display.DisplayObject;
    public native function getChildByName(name:String):flash.display.DisplayObject;
    public native function getChildIndex(child:flash.display.DisplayObject):int;
    public native function setChildIndex(child:flash.display.DisplayObject, index:int):void;
    public native function swapChildren(child1:flash.display.DisplayObject, child2:flash.display.DisplayObject):void;
    public native function swapChildrenAt(index1:int, index2:int):void;
    public native function contains(child:flash.display.DisplayObject):Boolean;
    public native function get numChildren():int;
    public native function get mouseChildren():Boolean;
    public native function set mouseChildren(value:Boolean):void;
    public native function get tabChildren():Boolean;
    public native function set tabChildren(value:Boolean):void;
    public native function stopAllMovieClips():void;
    public native function getObjectsUnderPoint(point:flash.geom.Point):Array;
    public native function areInaccessibleObjectsUnderPoint(point:flash.geom.Point):Boolean;
  }
}
