package flash.display {
  // Its members come with the natives of its package.
  public dynamic class MovieClip extends Sprite {
  }
}
