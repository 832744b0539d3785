package {
  import flash.display.Sprite;

  // Reads and writes of two fields of 1000 objects, 2000 times over.
  public class Props extends Sprite {
    public function Props() {
      var a:Array = [];
      for (var i:int = 0; i < 1000; i++) a[i] = new P(i, i * 2);
      var s:Number = 0;
      for (var k:int = 0; k < 2000; k++) {
        for (var j:int = 0; j < 1000; j++) {
          var p:P = a[j];
          p.x = p.x + 1;
          s += p.x + p.y;
        }
      }
      trace("props " + s);
    }
  }
}

class P {
  public var x:Number;
  public var y:Number;
  public function P(x:Number, y:Number) {
    this.x = x;
    this.y = y;
  }
}
