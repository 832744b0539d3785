package {
  import flash.display.Bitmap;

  // Bound to a 4 x 3 image of the timeline.
  public class BitmapPic extends Bitmap {
  }
}
