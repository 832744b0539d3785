package flash.system {
  import __kestrune__.stub_method;
  import __kestrune__.stub_getter;
  import flash.utils.ByteArray;

  [NativeHooks(instance_allocator="class_::refuse_instantiation")]
  public final class WorkerDomain {
    private static var _current:WorkerDomain;

    public static function get isSupported():Boolean { return false; }

    public static function get current():WorkerDomain {
      stub_getter("flash.system.WorkerDomain", "current");
      if (_current == null) _current = instantiateInternal();
      return _current;
    }

    private static native function instantiateInternal():flash.system.WorkerDomain;

    public native function createWorker(swf:ByteArray, giveAppPrivileges:Boolean = false):flash.system.Worker;

    public function listWorkers():Vector.<flash.system.Worker> {
      stub_method("flash.system.WorkerDomain", "listWorkers");
      return new Vector.<flash.system.Worker>();
    }
  }
}
