package flash.display {
  // Its members come with the natives of its package.
  [NativeHooks(instance_allocator="class_::refuse_instantiation")]
  public class AVM1Movie extends DisplayObject {
  }
}
