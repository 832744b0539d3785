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
    public function subtract(v:Point):Point { return new Point(x - v.x, y - v.y); }
    public function clone():Point { return new Point(x, y); }
    public function copyFrom(sourcePoint:Point):void { setTo(sourcePoint.x, sourcePoint.y); }
    public function equals(toCompare:Point):Boolean { return toCompare.x == x && toCompare.y == y; }

    public function setTo(xa:Number, ya:Number):void {
      x = xa;
      y = ya;
    }

    public function offset(dx:Number, dy:Number):void {
      x += dx;
      y += dy;
    }

    // Scaled to the given length; a zero-length point stays where it is.
    public function normalize(thickness:Number):void {
      var l:Number = length;
      if (l > 0) {
        var f:Number = thickness / l;
        x *= f;
        y *= f;
      }
    }

    public function toString():String { return "(x=" + x + ", y=" + y + ")"; }

    public static function distance(pt1:Point, pt2:Point):Number { return pt2.subtract(pt1).length; }

    // f = 1 gives pt1, f = 0 gives pt2.
    public static function interpolate(pt1:Point, pt2:Point, f:Number):Point {
      return new Point(pt2.x - (pt2.x - pt1.x) * f, pt2.y - (pt2.y - pt1.y) * f);
    }

    public static function polar(len:Number, angle:Number):Point {
      return new Point(len * Math.cos(angle), len * Math.sin(angle));
    }
  }
}
