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
  }
}
