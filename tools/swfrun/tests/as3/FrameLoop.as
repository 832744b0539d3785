package {
  import flash.display.MovieClip;
  import flash.events.Event;
  import flash.events.EventDispatcher;

  // The document class of a three-frame timeline: its frame scripts trace
  // each visit, an "enterFrame" listener counts frames, and a plain
  // dispatcher hears the broadcast too. On the third pass frame 3 jumps to
  // frame 2 and stops there.
  public class FrameLoop extends MovieClip {
    private var frames:int = 0;
    private var passes:int = 0;
    private var plain:EventDispatcher = new EventDispatcher();

    public function FrameLoop() {
      trace("constructed", currentFrame, totalFrames);
      addFrameScript(0, f1, 1, f2, 2, f3);
      addEventListener(Event.ENTER_FRAME, onEnter);
      addEventListener(Event.ENTER_FRAME, onEnter);
      plain.addEventListener(Event.ENTER_FRAME, onPlain);
    }

    private function onEnter(e:Event):void {
      frames++;
      trace("enterFrame", frames, e.type, e.target == this);
    }

    private function onPlain(e:Event):void {
      if (frames == 1) trace("plain dispatcher hears", e.type);
    }

    private function f1():void { trace("f1", currentFrame); }
    private function f2():void { trace("f2", currentFrame); }
    private function f3():void {
      passes++;
      trace("f3", currentFrame, "pass", passes);
      if (passes == 2) {
        gotoAndStop(2);
        trace("after gotoAndStop", currentFrame);
      }
    }
  }
}
