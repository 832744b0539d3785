package flash.media {
  import flash.events.EventDispatcher;

  // Its members come with the natives of its package.
  public final class SoundChannel extends EventDispatcher {
  }
}
