package flash.geom {
  public class Point {
    public var x:Number;
    public var y:Number;

    public function Point(x:Number = 0, y:Number = 0) {
      this.x = x;
      this.y = y;
    }

    public function get length():Number { return Math.sqrt(x * x + y * y); }
    public function add(v:Point):Point { return new Point(x + v.x, y + v.y); }
    public static native function interpolate(pt1:Point, pt2:Point, f:Number):Point;
  }
}
