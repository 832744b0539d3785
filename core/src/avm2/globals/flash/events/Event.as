package flash.events {
  [NativeHooks(instance_allocator="flash::events::event::allocate")]
  public class Event {
    public static const ENTER_FRAME:String = "enterFrame";
    public static const COMPLETE:String = "complete";

    public function Event(type:String, bubbles:Boolean = false, cancelable:Boolean = false) {
      _init(type, bubbles, cancelable);
    }
    private native function _init(type:String, bubbles:Boolean, cancelable:Boolean):void;

    public native function get type():String;
    public native function get bubbles():Boolean;
    public native function get cancelable():Boolean;
    public native function get target():Object;
    public native function stopPropagation():void;
    public function clone():Event { return new Event(type, bubbles, cancelable); }
    public function toString():String { return "[Event type=\"" + type + "\"]"; }
  }
}
