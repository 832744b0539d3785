package {
  // A thrown value that is not an error, uncaught.
  public class ThrowValue {
    public function ThrowValue() {
      throw 5;
    }
  }
}
