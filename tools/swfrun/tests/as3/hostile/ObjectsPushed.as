package {
  import flash.display.Sprite;

  // A hundred million objects pushed into an array.
  public class ObjectsPushed extends Sprite {
    public function ObjectsPushed() {
      var a:Array = [];
      for (var i:int = 0; i < 100000000; ++i) a.push({n: i});
      trace("pushed", a.length);
    }
  }
}
