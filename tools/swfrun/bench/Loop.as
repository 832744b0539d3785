package {
  import flash.display.Sprite;

  // 20 million turns of an arithmetic loop. Traces "loop 5490".
  public class Loop extends Sprite {
    public function Loop() {
      var s:Number = 0;
      for (var i:int = 0; i < 20000000; i++) s = (s + i * 3) % 1000003;
      trace("loop " + s);
    }
  }
}
