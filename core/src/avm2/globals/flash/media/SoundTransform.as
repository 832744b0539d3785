package flash.media {
  // Its members come with the natives of its package.
  public final class SoundTransform {
  }
}
