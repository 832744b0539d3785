package flash.desktop {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_method;
  import __kestrune__.stub_setter;
  import flash.display.BitmapData;
  import flash.display.InteractiveObject;
  import flash.geom.Point;

  // Drag and drop between applications: this player has none, so nothing is
  // ever being dragged.
  [NativeHooks(instance_allocator="class_::refuse_instantiation")]
  public class NativeDragManager {
    public static function get isSupported():Boolean {
      return false;
    }
    public static function get isDragging():Boolean {
      return false;
    }
    public static function get dragInitiator():InteractiveObject {
      return null;
    }
    public static function get dropAction():String {
      stub_getter("flash.desktop.NativeDragManager", "dropAction");
      return "";
    }
    public static function set dropAction(value:String):void {
      stub_setter("flash.desktop.NativeDragManager", "dropAction");
    }
    public static function acceptDragDrop(target:InteractiveObject):void {
      stub_method("flash.desktop.NativeDragManager", "acceptDragDrop");
    }
    public static function doDrag(dragInitiator:InteractiveObject, clipboard:Clipboard, dragImage:BitmapData = null,
                                  offset:Point = null, allowedActions:Object = null):void {
      stub_method("flash.desktop.NativeDragManager", "doDrag");
    }
  }
}
