package {
  import flash.display.MovieClip;

  public class GeometryStroked extends MovieClip {
    public function GeometryStroked() {
      if (GeometryNatives.stroked == null) GeometryNatives.stroked = this;
    }
  }
}
