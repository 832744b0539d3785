package {
  import flash.display.Sprite;

  // fib(30) by plain recursion on typed ints. Traces "fib 832040".
  public class Fib extends Sprite {
    public function Fib() {
      trace("fib " + fib(30));
    }

    private function fib(n:int):int {
      return n < 2 ? n : fib(n - 1) + fib(n - 2);
    }
  }
}
