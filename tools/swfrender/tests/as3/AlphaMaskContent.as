package {
  import flash.display.MovieClip;

  public class AlphaMaskContent extends MovieClip {
    public function AlphaMaskContent() {
      AlphaMask.content = this;
    }
  }
}
