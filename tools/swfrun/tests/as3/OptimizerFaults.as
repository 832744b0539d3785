package {
  import flash.display.Sprite;

  // Code the optimizer must not resolve for the first object it meets: a
  // closure made in a method of Base reads `faultLabel`, which the Sub
  // instance on its scope chain declares and a Base instance does not
  // (there it is the package variable).
  public class OptimizerFaults extends Sprite {
    public function OptimizerFaults() {
      var sub:Base = new Sub();
      var base:Base = new Base();
      trace(sub.reader()());
      trace(base.reader()());
      trace(sub.reader()());
      for (var i:int = 0; i < 6; ++i) trace(new Other(i).reader()());
    }
  }
}

class Base {
  public var first:int = 1;
  public function reader():Function {
    return function():String { return faultLabel; };
  }
}

class Sub extends Base {
  public var second:int = 2;
  public var faultLabel:String = "sub label";
}

class Other extends Base {
  public var n:int;
  public function Other(n:int) { this.n = n; }
}
