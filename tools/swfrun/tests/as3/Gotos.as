package {
  import flash.display.MovieClip;

  // Script gotos on a four-frame timeline with the label "third" on frame
  // 3: labels, numeric strings, numbers out of range, unknown labels.
  public class Gotos extends MovieClip {
    public function Gotos() {
      go("third");
      go(" 2 ");
      go(0);
      go(-5);
      go(70000);
      go(2.5);
      go("nowhere");
      go(4);
      go("Third");
    }

    private function go(frame:Object):void {
      try {
        gotoAndStop(frame);
        trace(frame, "->", currentFrame);
      } catch (e:ArgumentError) {
        trace(frame, "->", e.errorID, e.message, "at", currentFrame);
      }
    }
  }
}
