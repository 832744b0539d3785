package flash.text {
  import flash.display.DisplayObject;

  // Its members come with the natives of its package.
  public final class StaticText extends DisplayObject {
  }
}
