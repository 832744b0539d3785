package {
  import flash.display.MovieClip;

  // A frame script that never returns, on every frame it runs.
  public class FrameScriptLoop extends MovieClip {
    public function FrameScriptLoop() {
      addFrameScript(0, forever);
    }

    private function forever():void {
      trace("frame", currentFrame);
      var n:int = 0;
      while (true) n++;
    }
  }
}
