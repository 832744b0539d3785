package {
  import flash.display.Sprite;

  // The benchmark's script: run() reads and writes two Number fields of 1000
  // objects 200 times over (each object taken from an Array into a typed
  // local), then calls a method on typed int parameters 200,000 times.
  public class TypedFields extends Sprite {
    private var items:Array = [];

    public function TypedFields() {
      for (var i:int = 0; i < 1000; i++) items[i] = new Pair(i, i * 2);
    }

    private function step(n:int, k:int):int {
      return (n * 3 + k) % 1000003;
    }

    public function run():Number {
      const a:Array = items;
      var s:Number = 0;
      for (var k:int = 0; k < 200; k++) {
        for (var j:int = 0; j < 1000; j++) {
          var p:Pair = a[j];
          p.x = p.x + 1;
          s += p.x + p.y;
        }
      }
      var n:int = 0;
      for (var c:int = 0; c < 200000; c++) n = step(n, c);
      return s + n;
    }
  }
}

class Pair {
  public var x:Number;
  public var y:Number;
  public function Pair(x:Number, y:Number) {
    this.x = x;
    this.y = y;
  }
}
