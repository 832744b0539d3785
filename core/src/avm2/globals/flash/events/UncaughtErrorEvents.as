package flash.events {
  // Its members come with the natives of its package.
  public class UncaughtErrorEvents extends EventDispatcher {
  }
}
