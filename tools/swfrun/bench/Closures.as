package {
  import flash.display.Sprite;

  // A callback passed to an array walk, 2 million calls; the callback adds to
  // a variable of the function that made it. Traces "closures 979024".
  public class Closures extends Sprite {
    public function Closures() {
      trace("closures " + run());
    }

    private function walk(a:Array, f:Function):void {
      for (var i:int = 0; i < a.length; i++) f(a[i]);
    }

    private function run():Number {
      var a:Array = [];
      for (var i:int = 0; i < 1000; i++) a[i] = i;
      var sum:Number = 0;
      var add:Function = function (x:Number):void { sum = (sum + x * 7) % 1000003; };
      for (var k:int = 0; k < 2000; k++) walk(a, add);
      return sum;
    }
  }
}
