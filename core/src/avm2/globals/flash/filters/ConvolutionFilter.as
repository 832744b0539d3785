package flash.filters {
  // Its members come with the natives of its package.
  public class ConvolutionFilter extends BitmapFilter {
  }
}
