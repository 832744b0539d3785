package {
  import flash.display.FrameLabel;
  import flash.display.MovieClip;
  import flash.display.Scene;

  // The playhead's scene and labels on a fifteen-frame timeline with scenes
  // A (frames 1-10) and B (11-15), labels "a" and "b" on frame 2 and "inB"
  // on frame 13, and a three-frame child clip "three" without scenes.
  public class Scenes extends MovieClip {
    public var three:MovieClip;

    public function Scenes() {
      trace("three:", describe(three.currentScene), "of", three.scenes.length);

      trace("frame 1:", currentLabel, currentFrameLabel, describe(currentScene));
      gotoAndStop(2);
      trace("frame 2:", currentLabel, currentFrameLabel);
      gotoAndStop(3);
      trace("frame 3:", currentLabel, currentFrameLabel);
      gotoAndStop(12);
      trace("frame 12:", currentFrame, describe(currentScene), list(currentLabels), currentLabel);

      play();
      stop();
      nextScene();
      trace("nextScene:", currentFrame, currentScene.name, isPlaying);
      prevScene();
      trace("prevScene:", currentFrame, currentScene.name, isPlaying);
      prevScene();
      trace("prevScene in A:", currentFrame, currentScene.name, isPlaying);
      stop();
      prevFrame();
      trace("prevFrame at 1:", currentFrame, isPlaying);
      nextFrame();
      nextFrame();
      trace("nextFrame twice:", currentFrame, isPlaying);
      prevFrame();
      trace("prevFrame:", currentFrame);
      gotoAndStop(15);
      nextFrame();
      trace("nextFrame at 15:", currentFrame, currentScene.name);
      nextScene();
      trace("nextScene in the last:", currentFrame, currentScene.name);

      var all:Array = scenes;
      for each (var scene:Scene in all) trace("scene", describe(scene));
      trace("new objects:", currentScene == currentScene, scenes[0] == all[0]);

      trace("framesLoaded:", framesLoaded, "of", totalFrames);
      trace("enabled:", enabled);
      enabled = false;
      trace("enabled:", enabled);
      trackAsMenu = true;
      trace("trackAsMenu:", trackAsMenu);

      var one:MovieClip = new MovieClip();
      one.play();
      trace("one frame played:", one.totalFrames, one.isPlaying);
      gotoAndStop(1);
      gotoAndPlay(1);
      trace("gotoAndPlay(1):", isPlaying);
      stop();
      trace("stop:", isPlaying);
    }

    private static function describe(scene:Scene):String {
      return "\"" + scene.name + "\" " + scene.numFrames + " [" + list(scene.labels) + "]";
    }

    private static function list(labels:Array):String {
      var parts:Array = [];
      for each (var label:FrameLabel in labels) parts.push(label.name + "@" + label.frame);
      return parts.join(" ");
    }
  }
}
