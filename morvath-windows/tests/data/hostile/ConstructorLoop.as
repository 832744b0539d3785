package {
import flash.display.Sprite;

// The document class's constructor never returns.
public class ConstructorLoop extends Sprite {
  public function ConstructorLoop() {
    var turns:int = 0;
    while (true) {
      turns++;
    }
  }
}
}
