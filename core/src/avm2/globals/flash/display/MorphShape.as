package flash.display {
  // Its members come with the natives of its package.
  [NativeHooks(instance_allocator="class_::refuse_instantiation")]
  public final class MorphShape extends DisplayObject {
  }
}
