package flash.display {
  // Its members come with the natives of its package; its allocator makes
  // the shape a script constructs.
  [NativeHooks(instance_allocator="flash::display::shape::shape_allocator")]
  public class Shape extends DisplayObject {
    // The drawing API of the display object; one Graphics object for its life.
    private var _graphics:Graphics;
    public function get graphics():Graphics {
      if (_graphics == null) _graphics = Graphics(makeGraphics());
      return _graphics;
    }
    [Native("flash::display::graphics_owner::make_graphics")]
    private native function makeGraphics():Object;
  }
}
