package flash.system {
  import flash.events.EventDispatcher;

  // Its members come with the natives of its package.
  public final class MessageChannel extends EventDispatcher {
  }
}
