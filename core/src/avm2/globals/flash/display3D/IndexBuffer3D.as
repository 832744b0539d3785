package flash.display3D {
  // Its members come with the natives of its package.
  public final class IndexBuffer3D {
  }
}
