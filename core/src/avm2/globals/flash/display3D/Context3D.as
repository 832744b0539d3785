package flash.display3D {
  import flash.events.EventDispatcher;

  // Its members come with the natives of its package.
  public final class Context3D extends EventDispatcher {
  }
}
