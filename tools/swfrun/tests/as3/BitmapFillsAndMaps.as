package {
  import flash.display.BitmapData;
  import flash.display.GraphicsBitmapFill;
  import flash.display.GraphicsEndFill;
  import flash.display.GraphicsPath;
  import flash.display.GraphicsStroke;
  import flash.display.IGraphicsData;
  import flash.display.Shape;
  import flash.display.Sprite;
  import flash.filters.DisplacementMapFilter;
  import flash.geom.Point;
  import flash.geom.Rectangle;

  // Script bitmaps used by the drawing API as fills and strokes, and as the
  // map of a displacement filter, drawn into bitmaps and read back.
  public class BitmapFillsAndMaps extends Sprite {
    public function BitmapFillsAndMaps() {
      fills();
      strokes();
      changedPixels();
      displacement();
    }

    private static function hex(c:uint):String {
      return c.toString(16);
    }

    private static function solid(color:uint):BitmapData {
      return new BitmapData(4, 4, false, color);
    }

    // The shape drawn into a red 16 x 16 bitmap: its centre, then a corner
    // that only a fill covering the whole square reaches.
    private static function drawn(shape:Shape):String {
      var target:BitmapData = new BitmapData(16, 16, false, 0xFF0000);
      target.draw(shape);
      return hex(target.getPixel(8, 8)) + " " + hex(target.getPixel(1, 1));
    }

    private static function square():GraphicsPath {
      return new GraphicsPath(Vector.<int>([1, 2, 2, 2, 2]), Vector.<Number>([0, 0, 16, 0, 16, 16, 0, 16, 0, 0]));
    }

    private static function across():GraphicsPath {
      return new GraphicsPath(Vector.<int>([1, 2]), Vector.<Number>([0, 8, 16, 8]));
    }

    private function fills():void {
      var s:Shape = new Shape();
      s.graphics.beginBitmapFill(solid(0x00FF00));
      s.graphics.drawRect(0, 0, 16, 16);
      s.graphics.endFill();
      trace("beginBitmapFill", drawn(s));

      s = new Shape();
      s.graphics.drawGraphicsData(Vector.<IGraphicsData>([new GraphicsBitmapFill(solid(0x00FF00)), square(),
                                                          new GraphicsEndFill()]));
      trace("GraphicsBitmapFill", drawn(s));
    }

    // A line 10 pixels thick across the middle: the centre takes the
    // bitmap's colour, the corner stays red.
    private function strokes():void {
      var s:Shape = new Shape();
      s.graphics.lineStyle(10, 0x000000, 1, false, "normal", "none");
      s.graphics.lineBitmapStyle(solid(0x00FF00));
      s.graphics.moveTo(0, 8);
      s.graphics.lineTo(16, 8);
      trace("lineBitmapStyle", drawn(s));

      s = new Shape();
      var stroke:GraphicsStroke = new GraphicsStroke(10, false, "normal", "none", "round", 3,
                                                     new GraphicsBitmapFill(solid(0x00FF00)));
      s.graphics.drawGraphicsData(Vector.<IGraphicsData>([stroke, across()]));
      trace("GraphicsStroke of a GraphicsBitmapFill", drawn(s));
    }

    // A bitmap filled from once and then changed by script: the next fill
    // shows the new pixels.
    private function changedPixels():void {
      var b:BitmapData = solid(0x00FF00);
      var first:Shape = new Shape();
      first.graphics.beginBitmapFill(b);
      first.graphics.drawRect(0, 0, 16, 16);
      trace("before the change", drawn(first));
      b.fillRect(b.rect, 0x0000FF);
      var second:Shape = new Shape();
      second.graphics.beginBitmapFill(b);
      second.graphics.drawRect(0, 0, 16, 16);
      trace("after the change", drawn(second));
    }

    // A source red on its left half and blue on its right, and a map whose
    // red channel is 0: with scaleX 8 each pixel shows the source 4 pixels
    // to its left, so (10, 8) turns red and (13, 8) stays blue. A filter
    // without its map would leave both blue.
    private function displacement():void {
      var source:BitmapData = new BitmapData(16, 16, false, 0xFF0000);
      source.fillRect(new Rectangle(8, 0, 8, 16), 0x0000FF);
      var map:BitmapData = new BitmapData(16, 16, false, 0x000000);
      const red:uint = 1;
      var filter:DisplacementMapFilter = new DisplacementMapFilter(map, new Point(0, 0), red, red, 8, 0, "clamp");
      var out:BitmapData = new BitmapData(16, 16, false, 0x00FF00);
      out.applyFilter(source, source.rect, new Point(0, 0), filter);
      trace("applyFilter", hex(out.getPixel(10, 8)), hex(out.getPixel(13, 8)));

      // A filter read back has no map.
      var shape:Shape = new Shape();
      shape.filters = [filter];
      trace("read back", shape.filters[0].mapBitmap);
    }
  }
}
