package flash.media {
  import flash.display.DisplayObject;

  // Its members come with the natives of its package.
  public class Video extends DisplayObject {
  }
}
