package {
  import flash.display.MovieClip;
  import flash.events.Event;

  // Counts each frame's "frameConstructed" and "exitFrame" events (see
  // button_passes.swfasm.in) and traces them as the next frame begins.
  public class ButtonPasses extends MovieClip {
    private var constructed:int = 0;
    private var exited:int = 0;

    public function ButtonPasses() {
      addEventListener(Event.FRAME_CONSTRUCTED, function (e:Event):void { constructed++; });
      addEventListener(Event.EXIT_FRAME, function (e:Event):void { exited++; });
      addEventListener(Event.ENTER_FRAME, entered);
    }

    private function entered(e:Event):void {
      trace("before frame", currentFrame, "frameConstructed", constructed, "exitFrame", exited, "children",
            numChildren);
      constructed = 0;
      exited = 0;
    }
  }
}
