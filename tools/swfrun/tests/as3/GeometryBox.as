package {
  import flash.display.MovieClip;

  public class GeometryBox extends MovieClip {
    public function GeometryBox() {
      if (GeometryNatives.box == null) GeometryNatives.box = this;
    }
  }
}
