package flash.text.engine {
  import flash.display.DisplayObjectContainer;

  // Its members come with the natives of its package.
  public final class TextLine extends DisplayObjectContainer {
  }
}
