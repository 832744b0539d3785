package {
  import flash.display.FrameLabel;
  import flash.display.MovieClip;
  import flash.display.Scene;

  // Every scene of the timeline with its labels.
  public class SceneList extends MovieClip {
    public function SceneList() {
      for each (var scene:Scene in scenes) {
        var labels:Array = [];
        for each (var label:FrameLabel in scene.labels) labels.push(label.name + "@" + label.frame);
        trace("\"" + scene.name + "\"", scene.numFrames, "[" + labels.join(" ") + "]");
      }
    }
  }
}
