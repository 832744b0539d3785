package flash.filters {
  // Its members come with the natives of its package.
  public final class GradientGlowFilter extends BitmapFilter {
  }
}
