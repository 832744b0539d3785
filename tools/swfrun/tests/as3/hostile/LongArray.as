package {
  import flash.display.Sprite;

  // An array of ten million numbers, pushed one at a time.
  public class LongArray extends Sprite {
    public function LongArray() {
      var a:Array = [];
      for (var i:int = 0; i < 10000000; ++i) a.push(i);
      trace("length", a.length);
    }
  }
}
