package {
  import flash.display.BitmapData;
  import flash.display.Sprite;

  // The sizes a script may give a BitmapData, which grow with the root
  // movie's SWF version (built at 9, 10 and 13).
  public class BitmapDataLimits extends Sprite {
    public function BitmapDataLimits() {
      const sizes:Array = [[2880, 2880], [2881, 1], [8191, 2048], [8191, 2049], [8192, 1], [100000, 5369],
                           [0, 10], [-1, 10]];
      for each (var size:Array in sizes) {
        try {
          var made:BitmapData = new BitmapData(size[0], size[1], false, 0xFF336699);
          trace(size[0], "x", size[1], "made", made.width, made.height, made.getPixel(made.width - 1, made.height - 1));
          made.dispose();
        } catch (e:ArgumentError) {
          trace(size[0], "x", size[1], "refused", e.errorID);
        }
      }
    }
  }
}
