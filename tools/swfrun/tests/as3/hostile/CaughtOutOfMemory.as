package {
  import flash.display.Sprite;
  import flash.events.Event;

  // A vector's length past the memory budget is refused with an error that
  // the script catches; its frame handler then runs on every frame.
  public class CaughtOutOfMemory extends Sprite {
    private var frames:int = 0;

    public function CaughtOutOfMemory() {
      try {
        var v:Vector.<Number> = new Vector.<Number>(100000000);
        trace("made", v.length);
      } catch (e:Error) {
        trace("caught", e.errorID);
      }
      addEventListener(Event.ENTER_FRAME, countFrame);
    }

    private function countFrame(e:Event):void {
      trace("frame", ++frames);
    }
  }
}
