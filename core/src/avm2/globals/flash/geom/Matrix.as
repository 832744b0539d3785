package flash.geom {
  // Its members come with the natives of its package.
  public class Matrix {
  }
}
