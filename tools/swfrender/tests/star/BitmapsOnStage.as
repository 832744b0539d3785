package {
  import flash.display.BitmapData;
  import flash.display.Shape;
  import flash.display.Sprite;
  import flash.filters.DisplacementMapFilter;
  import flash.geom.Point;

  // Script bitmaps in a frame of the stage: on the left a 16 x 16 square,
  // red on its left half and blue on its right, under a displacement filter
  // whose map (red channel 0, scaleX 8) shifts every pixel's source 4 pixels
  // to the left; on the right a square filled from a 4 x 4 green bitmap.
  [SWF(width="40", height="16", backgroundColor="#ffffff")]
  public class BitmapsOnStage extends Sprite {
    public function BitmapsOnStage() {
      var displaced:Shape = new Shape();
      displaced.graphics.beginFill(0xFF0000);
      displaced.graphics.drawRect(0, 0, 8, 16);
      displaced.graphics.beginFill(0x0000FF);
      displaced.graphics.drawRect(8, 0, 8, 16);
      displaced.graphics.endFill();
      const red:uint = 1;
      displaced.filters = [new DisplacementMapFilter(new BitmapData(16, 16, false, 0x000000), new Point(0, 0), red,
                                                     red, 8, 0, "clamp")];
      addChild(displaced);
      filled(24, new BitmapData(4, 4, false, 0x00FF00));
    }

    private function filled(x:Number, bitmap:BitmapData):Shape {
      var s:Shape = new Shape();
      s.graphics.beginBitmapFill(bitmap);
      s.graphics.drawRect(0, 0, 16, 16);
      s.x = x;
      addChild(s);
      return s;
    }
  }
}
