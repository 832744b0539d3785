package {
  import flash.display.Bitmap;

  // Bound to bytes that are no image, which the movie refuses to define.
  public class BrokenPic extends Bitmap {
  }
}
