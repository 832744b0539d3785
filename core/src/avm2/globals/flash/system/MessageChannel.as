package flash.system {
  import flash.events.EventDispatcher;

  // Its members come with the natives of its package.
  [NativeHooks(instance_allocator="class_::refuse_instantiation")]
  public final class MessageChannel extends EventDispatcher {
  }
}
