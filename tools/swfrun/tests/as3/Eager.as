package {
  import flash.display.Sprite;

  // A block loaded in the document class's frame, before it: its class
  // initialiser runs while the block's script runs, at frame time.
  public class Eager extends Sprite {
    trace("eager block ran");
  }
}
