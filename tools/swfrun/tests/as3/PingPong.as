package {
  import flash.display.MovieClip;

  // Frame scripts that jump to each other's frame from SWF 10 on, where a
  // goto runs the new frame's script inside the same frame: without a bound
  // the nesting never ends.
  public class PingPong extends MovieClip {
    private var jumps:int = 0;

    public function PingPong() {
      addFrameScript(0, one, 1, two);
    }

    private function one():void {
      jumps++;
      gotoAndStop(2);
    }

    private function two():void {
      jumps++;
      gotoAndStop(1);
    }
  }
}
