package {
  import flash.display.BitmapData;
  import flash.display.Sprite;

  // The benchmark's script: run() writes then reads every pixel of a
  // 512 x 512 BitmapData through setPixel32 and getPixel32.
  public class SetGetPixel32 extends Sprite {
    private var data:BitmapData = new BitmapData(512, 512, true, 0);

    public function run():uint {
      const pixels:BitmapData = data;
      var sum:uint = 0;
      for (var y:int = 0; y < 512; y++) {
        for (var x:int = 0; x < 512; x++) {
          pixels.setPixel32(x, y, 0xFF000000 | (x << 8) | y);
          sum += pixels.getPixel32(x, y);
        }
      }
      return sum;
    }
  }
}
