package flash.events {
  public class EventDispatcher implements IEventDispatcher {
    // Read by the natives by slot number: the object that stands as the
    // target of this dispatcher's events, and the listener table, made on
    // the first listener operation.
    private var target:IEventDispatcher;
    private var dispatchList:Object;

    public function EventDispatcher(target:IEventDispatcher = null) {
      this.target = target;
    }

    public native function addEventListener(type:String, listener:Function, useCapture:Boolean = false,
                                            priority:int = 0, useWeakReference:Boolean = false):void;
    public native function removeEventListener(type:String, listener:Function, useCapture:Boolean = false):void;
    public native function hasEventListener(type:String):Boolean;
    public native function willTrigger(type:String):Boolean;

    // An event that was dispatched before goes out as a copy.
    public function dispatchEvent(event:Event):Boolean {
      if (event != null && event.target != null) event = event.clone();
      return dispatchEventInternal(event);
    }
    private native function dispatchEventInternal(event:Event):Boolean;

    public function toString():String {
      return Object.prototype.toString.call(this);
    }
  }
}
