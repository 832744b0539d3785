package {
  import flash.display.Sprite;

  // Loaded with the lazy flag and never referenced: its script never runs.
  public class Lazy extends Sprite {
    trace("lazy block ran");
  }
}
