package flash.display {
  // Its members come with the natives of its package; its allocator makes
  // the shape a script constructs.
  [NativeHooks(instance_allocator="flash::display::shape::shape_allocator")]
  public class Shape extends DisplayObject {
  }
}
