package flash.display {
  import flash.events.EventDispatcher;

  // Its members come with the natives of its package.
  public class LoaderInfo extends EventDispatcher {
  }
}
