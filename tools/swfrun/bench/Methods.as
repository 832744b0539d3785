package {
  import flash.display.Sprite;

  // 5 million calls of a method with two arguments and reads of a getter.
  // Traces "methods 998428".
  public class Methods extends Sprite {
    public function Methods() {
      var c:Counter = new Counter(3);
      var s:Number = 0;
      for (var i:int = 0; i < 5000000; i++) {
        c.add(i, 1);
        s = (s + c.value) % 1000003;
      }
      trace("methods " + s);
    }
  }
}

class Counter {
  private var n:Number;
  private var step:Number;
  public function Counter(step:Number) {
    this.n = 0;
    this.step = step;
  }
  public function add(a:Number, b:Number):Counter {
    n = (n + a * step + b) % 1000003;
    return this;
  }
  public function get value():Number {
    return n;
  }
}
