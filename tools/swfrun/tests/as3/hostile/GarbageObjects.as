package {
  import flash.display.Sprite;

  // A million small objects, each with a string of its own (more than the
  // memory budget together), made and dropped in one long function: only
  // the last one is alive at any time, and the function runs to its end.
  public class GarbageObjects extends Sprite {
    public function GarbageObjects() {
      var last:Object = null;
      for (var i:int = 0; i < 1000000; ++i) last = {n: i, s: "item " + i};
      trace("made", last.n + 1, last.s);
    }
  }
}
