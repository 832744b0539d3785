package {
  import flash.display.MovieClip;
  import flash.display.Shape;
  import flash.display.Sprite;
  import flash.events.Event;

  // The document class of a four-frame timeline whose ABC comes in several
  // blocks: frame 4 rewinds to frame 3 once. It also makes display objects
  // from script and asks clips whether a script set them playing.
  public class AbcFrames extends MovieClip {
    private var visits:int = 0;
    private var heard:Boolean = false;
    private var kept:MovieClip;

    public function AbcFrames() {
      trace("constructed", currentFrame, "isPlaying", isPlaying);
      addFrameScript(2, onThird, 3, onFourth);
      var clip:MovieClip = kept = new MovieClip();
      trace("new MovieClip", clip.currentFrame, clip.totalFrames, clip.isPlaying);
      clip.play();
      trace("one frame played by script", clip.isPlaying);
      clip.addEventListener(Event.ENTER_FRAME, onClipFrame);
      trace("new Sprite", new Sprite() is Sprite, "new Shape", new Shape() is Shape);
    }

    private function onClipFrame(e:Event):void {
      if (heard) return;
      heard = true;
      trace("a script-made clip hears", e.type);
    }

    private function onThird():void {
      visits++;
      trace("frame 3 visit", visits);
      if (visits == 1) {
        play();
        trace("isPlaying after play", isPlaying);
      }
    }

    private function onFourth():void {
      trace("frame 4 visit", visits);
      if (visits == 1) gotoAndPlay(3);
      else stop();
    }
  }
}
