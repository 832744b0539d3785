package {
  import flash.display.Graphics;

  // The five-edge star of the fixture fill_winding_nonzero, drawn with the
  // drawing API: yellow fill, a 5-pixel darker stroke, one closed path.
  public class StarShape {
    public static function draw(g:Graphics, winding:String):void {
      g.lineStyle(5, 0xE5D50C);
      g.beginFill(0xF9F38C);
      g.drawPath(new <int>[1, 2, 2, 2, 2, 2],
                 new <Number>[47.75, 241.55, 123.85, 8.45, 200.45, 241.55, 7.8, 98.2, 242.2, 98.2, 47.75, 241.55],
                 winding);
      g.endFill();
    }
  }
}
