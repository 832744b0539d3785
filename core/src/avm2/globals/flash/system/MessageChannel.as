package flash.system {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_method;
  import flash.events.EventDispatcher;

  // Its members come with the natives of its package.
  [NativeHooks(instance_allocator="class_::refuse_instantiation")]
  public final class MessageChannel extends EventDispatcher {

    public function get messageAvailable():Boolean {
      stub_getter("flash.system.MessageChannel", "messageAvailable");
      return false;
    }
    public function get state():String {
      stub_getter("flash.system.MessageChannel", "state");
      return "";
    }
    public function close():void {
      stub_method("flash.system.MessageChannel", "close");
    }
    public function receive(blockUntilReceived:Boolean = false):* {
      stub_method("flash.system.MessageChannel", "receive");
      return null;
    }
    public function send(arg:*, queueLimit:int = -1):void {
      stub_method("flash.system.MessageChannel", "send");
    }
  }
}
