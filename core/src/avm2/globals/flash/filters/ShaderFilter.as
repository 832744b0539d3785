package flash.filters {
  // Its members come with the natives of its package.
  public class ShaderFilter extends BitmapFilter {
  }
}
