package flash.system {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_method;
  import flash.events.Event;
  import flash.events.EventDispatcher;

  // Nothing runs in another thread: the worker API answers as a player
  // without workers does.
  [NativeHooks(instance_allocator="class_::refuse_instantiation")]
  public final class Worker extends EventDispatcher {
    private static var _current:Worker;

    public static function get isSupported():Boolean { return false; }

    public static function get current():Worker {
      stub_getter("flash.system.Worker", "current");
      if (_current == null) _current = instantiateInternal();
      return _current;
    }

    private static native function instantiateInternal():flash.system.Worker;

    public native function createMessageChannel(receiver:Worker):flash.system.MessageChannel;

    public function start():void {
      stub_method("flash.system.Worker", "start");
      dispatchEvent(new Event("workerState"));
    }
    public function setSharedProperty(key:String, value:*):void {
      stub_method("flash.system.Worker", "setSharedProperty");
    }
    public function getSharedProperty(key:String):* {
      stub_method("flash.system.Worker", "getSharedProperty");
      return undefined;
    }

    // The only worker is the one the player started.
    public function get isPrimordial():Boolean {
      return true;
    }
    public function get state():String {
      return WorkerState.RUNNING;
    }
    public function terminate():Boolean {
      stub_method("flash.system.Worker", "terminate");
      return false;
    }
  }
}
