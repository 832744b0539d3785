package {
  import flash.display.Sprite;

  // A document class whose constructor never returns.
  public class ConstructorLoop extends Sprite {
    public function ConstructorLoop() {
      trace("looping");
      var n:int = 0;
      while (true) n++;
    }
  }
}
