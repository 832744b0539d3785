package {
  import flash.display.BitmapData;

  // Bound to binary data, not an image: a warning, then the size the
  // arguments give.
  public class BinaryBoundData extends BitmapData {
    public function BinaryBoundData(width:int, height:int) {
      super(width, height);
    }
  }
}
