package {
  import flash.display.Sprite;

  // The benchmark's scripts: calls() runs fib(24) by recursion through a
  // method of the class on a typed int (46,367 calls, answer 46368);
  // inheritedCalls() the same through a method a subclass inherits, on an
  // instance of the subclass; arithmetic() runs 2,000,000 turns of a loop of int and Number
  // arithmetic on typed locals (answer 63).
  public class KnownCalls extends Sprite {
    private function fib(n:int):int {
      return n < 2 ? n : fib(n - 1) + fib(n - 2);
    }

    public function calls():int {
      return fib(24);
    }

    public function inheritedCalls():int {
      return new Descendant().fib(24);
    }

    public function arithmetic():Number {
      var s:Number = 0;
      for (var i:int = 0; i < 2000000; i++) s = (s + i * 3) % 1000003;
      return s;
    }
  }
}

class Ancestor {
  public function fib(n:int):int {
    return n < 2 ? n : fib(n - 1) + fib(n - 2);
  }
}

class Descendant extends Ancestor {}
