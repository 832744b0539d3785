package {
  import flash.display.Bitmap;
  import flash.display.BitmapData;
  import flash.display.Shape;
  import flash.display.Sprite;
  import flash.filters.BlurFilter;
  import flash.geom.Matrix;
  import flash.geom.Point;

  // A red square turned by 30 degrees drawn into a BitmapData, blurred into
  // a second one with applyFilter, and both shown side by side in Bitmaps.
  public class BitmapDataDraw extends Sprite {
    public function BitmapDataDraw() {
      var square:Sprite = new Sprite();
      var shape:Shape = new Shape();
      shape.graphics.beginFill(0xFF0000);
      shape.graphics.drawRect(-10, -10, 20, 20);
      square.addChild(shape);

      var turned:Matrix = new Matrix();
      turned.rotate(Math.PI / 6);
      turned.translate(20, 20);
      var drawn:BitmapData = new BitmapData(40, 40, true, 0);
      drawn.draw(square, turned);
      var blurred:BitmapData = new BitmapData(40, 40, true, 0);
      blurred.applyFilter(drawn, drawn.rect, new Point(0, 0), new BlurFilter(4, 4, 1));

      addChild(new Bitmap(drawn));
      var right:Bitmap = new Bitmap(blurred);
      right.x = 40;
      addChild(right);
    }
  }
}
