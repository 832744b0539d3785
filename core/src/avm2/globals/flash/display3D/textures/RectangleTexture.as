package flash.display3D.textures {
  // Its members come with the natives of its package.
  public final class RectangleTexture extends TextureBase {
  }
}
