package flash.display3D.textures {
  // Never made: createVideoTexture is a stub.
  [NativeHooks(instance_allocator="class_::refuse_instantiation")]
  public final class VideoTexture extends TextureBase {
  }
}
