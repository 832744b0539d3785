package flash.events {
  public class EventDispatcher {
    // Read by the natives by slot number: the dispatch target and the
    // listener table, made on the first listener operation.
    private var target:Object;
    private var dispatchList:Object;

    public function EventDispatcher(target:Object = null) {
      this.target = target;
    }

    public native function addEventListener(type:String, listener:Function, useCapture:Boolean = false,
                                            priority:int = 0, useWeakReference:Boolean = false):void;
    public native function removeEventListener(type:String, listener:Function, useCapture:Boolean = false):void;
    public native function hasEventListener(type:String):Boolean;
    public native function willTrigger(type:String):Boolean;
    public native function dispatchEvent(event:Event):Boolean;
  }
}
