package {
  import flash.display.IBitmapDrawable;

  // Drawable by its type, but neither a display object nor a BitmapData.
  public class PlainDrawable implements IBitmapDrawable {
  }
}
