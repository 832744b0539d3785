package {
  import flash.display.MovieClip;

  public class AlphaMaskShade extends MovieClip {
    public function AlphaMaskShade() {
      AlphaMask.shade = this;
    }
  }
}
