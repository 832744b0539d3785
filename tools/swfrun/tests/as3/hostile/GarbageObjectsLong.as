package {
  import flash.display.Sprite;

  // Ten million small objects made and dropped in one long function: only
  // the last one is alive at any time, but together they pass the bound of
  // four budgets that garbage has until the next collection, which stops
  // the function there.
  public class GarbageObjectsLong extends Sprite {
    public function GarbageObjectsLong() {
      var last:Object = null;
      for (var i:int = 0; i < 10000000; ++i) last = {n: i};
      trace("made", last.n + 1);
    }
  }
}
