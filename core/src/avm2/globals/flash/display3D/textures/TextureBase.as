package flash.display3D.textures {
  import __kestrune__.stub_method;
  import flash.events.EventDispatcher;

  // The base of the context's textures. Constructed by itself it is a plain
  // dispatcher without a texture behind it.
  public class TextureBase extends EventDispatcher {
    public function dispose():void {
      stub_method("flash.display3D.textures.TextureBase", "dispose");
    }
  }
}
