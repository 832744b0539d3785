package flash.display {
  // What BitmapData.draw accepts: display objects and bitmap data.
  public interface IBitmapDrawable {
  }
}
