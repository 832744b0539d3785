package {
  import flash.display.Sprite;

  // The block of frame 3: it loads when frame 3 is first reached, and not
  // again when the timeline rewinds to it.
  public class Third extends Sprite {
    trace("third block ran");
  }
}
