package flash.display3D.textures {
  import flash.events.EventDispatcher;

  // Its members come with the natives of its package.
  public class TextureBase extends EventDispatcher {
  }
}
