package {
  import flash.display.MovieClip;

  public class DisplayPropertiesBox extends MovieClip {
    public function DisplayPropertiesBox() {
      DisplayProperties.box = this;
    }
  }
}
