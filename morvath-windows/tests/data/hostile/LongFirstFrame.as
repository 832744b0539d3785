package {
import flash.display.Sprite;
import flash.utils.getTimer;

// The document class's constructor keeps the first frame for eight seconds,
// well inside the script time limit, over a background of its own colour.
[SWF(backgroundColor="#3060c0")]
public class LongFirstFrame extends Sprite {
  public function LongFirstFrame() {
    const start:int = getTimer();
    var turns:int = 0;
    while (getTimer() - start < 8000) {
      turns++;
    }
  }
}
}
