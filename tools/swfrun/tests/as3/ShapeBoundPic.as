package {
  // Bound to a shape: its Bitmap takes the image of BitmapPic's symbol.
  public class ShapeBoundPic extends BitmapPic {
  }
}
