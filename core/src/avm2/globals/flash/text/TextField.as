package flash.text {
  import flash.display.InteractiveObject;

  // Its members come with the natives of its package.
  public class TextField extends InteractiveObject {
  }
}
