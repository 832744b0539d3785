package {
  import flash.display.Sprite;

  // Code the optimizer must not resolve for the first object it meets: a
  // closure made in a method of Base reads `faultLabel`, which the Sub
  // instance on its scope chain declares and a Base instance does not
  // (there it is the package variable). And direct native calls on a
  // receiver that may be null keep the name the plain call shows in its error.
  public class OptimizerFaults extends Sprite {
    public function OptimizerFaults() {
      var sub:Base = new Sub();
      var base:Base = new Base();
      trace(sub.reader()());
      trace(base.reader()());
      trace(sub.reader()());
      for (var i:int = 0; i < 6; ++i) trace(new Other(i).reader()());
      // Direct calls of String's natives through a typed local that holds
      // null fail as the calls by name do, naming what they called.
      var none:String = noText();
      try {
        trace(none.indexOf("x", 0));
      } catch (e:TypeError) {
        trace(e.errorID, e.message);
      }
      try {
        trace(none.length);
      } catch (e:TypeError) {
        trace(e.errorID, e.message);
      }
    }

    private function noText():String { return null; }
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
