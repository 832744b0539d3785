package {
  import flash.display.Sprite;

  // A thrown value that is not an error, uncaught.
  public class ThrowValue extends Sprite {
    public function ThrowValue() {
      throw 5;
    }
  }
}
