package flash.display {
  // Its allocator makes the shape a script constructs.
  [NativeHooks(instance_allocator="flash::display::shape::shape_allocator")]
  public class Shape extends DisplayObject {
    // Made on the first read of `graphics` (read by the natives by slot).
    private var _graphics:flash.display.Graphics = null;

    public native function get graphics():flash.display.Graphics;
  }
}
