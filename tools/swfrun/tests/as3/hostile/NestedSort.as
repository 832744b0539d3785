package {
  import flash.display.Sprite;

  // A comparison that sorts the same million-element array again from
  // inside the sort, at every call: each level copies the million elements.
  public class NestedSort extends Sprite {
    private var a:Array = [];

    public function NestedSort() {
      for (var i:int = 0; i < 1000000; ++i) a.push(1000000 - i);
      trace("filled");
      a.sort(compare);
      trace("sorted");
    }

    private function compare(x:*, y:*):Number {
      a.sort(compare);
      return x - y;
    }
  }
}
