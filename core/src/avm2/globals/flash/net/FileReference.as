package flash.net {
  import flash.events.EventDispatcher;

  // Its members come with the natives of its package.
  public class FileReference extends EventDispatcher {
  }
}
