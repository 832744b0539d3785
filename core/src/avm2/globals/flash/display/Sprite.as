package flash.display {
  // Every Sprite a script makes, and every class bound to a library
  // symbol, gets its display object from the allocator.
  [NativeHooks(instance_allocator="flash::display::sprite::sprite_allocator")]
  public class Sprite extends DisplayObjectContainer {
    public function Sprite() {
      constructChildren();
    }

    // The timeline's children get their objects while the sprite is made.
    private native function constructChildren():void;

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
