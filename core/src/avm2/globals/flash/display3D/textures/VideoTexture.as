package flash.display3D.textures {
  import __kestrune__.stub_method;

  // Never made: createVideoTexture is a stub.
  [NativeHooks(instance_allocator="class_::refuse_instantiation")]
  public final class VideoTexture extends TextureBase {
    public function attachCamera(theCamera:Object):void {
      stub_method("flash.display3D.textures.VideoTexture", "attachCamera");
    }
    public function attachNetStream(netStream:Object):void {
      stub_method("flash.display3D.textures.VideoTexture", "attachNetStream");
    }
    public function get videoHeight():int { return 0; }
    public function get videoWidth():int { return 0; }
  }
}
