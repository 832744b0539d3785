package flash.display {
  import flash.geom.Rectangle;

  [NativeHooks(instance_allocator="class_::refuse_instantiation")]

  public class InteractiveObject extends DisplayObject {
    public native function get tabIndex():int;
    public native function set tabIndex(value:int):void;
    public native function get focusRect():Object;
    public native function set focusRect(value:Object):void;
    public native function get tabEnabled():Boolean;
    public native function set tabEnabled(value:Boolean):void;
    public native function get mouseEnabled():Boolean;
    public native function set mouseEnabled(value:Boolean):void;
    public native function get doubleClickEnabled():Boolean;
    public native function set doubleClickEnabled(value:Boolean):void;

    // The menu is only kept, as given: the engine shows no menu of a script's.
    private var _contextMenu:NativeMenu = null;
    public function get contextMenu():NativeMenu { return _contextMenu; }
    public function set contextMenu(value:NativeMenu):void { _contextMenu = value; }

    // No soft keyboard and no screen reader are served.
    private var _needsSoftKeyboard:Boolean = false;
    public function get needsSoftKeyboard():Boolean { return _needsSoftKeyboard; }
    public function set needsSoftKeyboard(value:Boolean):void { _needsSoftKeyboard = value; }
    public function requestSoftKeyboard():Boolean { return false; }
    private var _softKeyboardInputAreaOfInterest:flash.geom.Rectangle = null;
    public function get softKeyboardInputAreaOfInterest():flash.geom.Rectangle {
      return _softKeyboardInputAreaOfInterest;
    }
    public function set softKeyboardInputAreaOfInterest(value:flash.geom.Rectangle):void {
      _softKeyboardInputAreaOfInterest = value;
    }
    private var _accessibilityImplementation:Object = null;
    public function get accessibilityImplementation():Object { return _accessibilityImplementation; }
    public function set accessibilityImplementation(value:Object):void { _accessibilityImplementation = value; }
  }
}
