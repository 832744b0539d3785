package {
  import flash.display.Sprite;
  import flash.geom.ColorTransform;
  import flash.geom.Matrix;
  import flash.geom.Matrix3D;
  import flash.geom.Point;
  import flash.geom.Rectangle;

  // The ActionScript methods of Point, Rectangle, Matrix, ColorTransform and
  // Matrix3D.
  public class GeomClasses extends Sprite {
    public function GeomClasses() {
      points();
      rectangles();
      matrices();
      colorTransforms();
      matrices3d();
    }

    private function points():void {
      var p:Point = new Point(3, 4);
      trace("point", p, p.length, p.add(new Point(1, 2)), p.subtract(new Point(1, 2)), p.clone());
      trace("distance", Point.distance(new Point(0, 0), new Point(3, 4)));
      trace("interpolate", Point.interpolate(new Point(10, 20), new Point(0, 0), 0.25), "polar", Point.polar(2, 0));
      var q:Point = new Point(3, 4);
      q.normalize(10);
      var zero:Point = new Point();
      zero.normalize(10);
      trace("normalize", q, zero);
      q.offset(1, -1);
      trace("offset", q, new Point(7, 7).equals(q), new Point(7, 8).equals(q));
    }

    private function rectangles():void {
      var r:Rectangle = new Rectangle(10, 20, 30, 40);
      trace("rectangle", r.right, r.bottom, r.topLeft, r.bottomRight, r.size);
      r.left = 5;
      r.bottom = 100;
      trace("left 5, bottom 100", r);
      trace("contains near edges", r.contains(5, 20), "far edge", r.contains(40, 20), r.containsPoint(new Point(6, 21)));
      var a:Rectangle = new Rectangle(0, 0, 10, 10);
      trace("intersection", a.intersection(new Rectangle(5, 5, 10, 10)), "none",
            a.intersection(new Rectangle(20, 20, 5, 5)), "touching", a.intersects(new Rectangle(10, 0, 5, 5)));
      trace("union", a.union(new Rectangle(5, 5, 10, 10)), "with an empty one", a.union(new Rectangle(100, 100, 0, 0)));
      trace("empty", new Rectangle().isEmpty(), a.isEmpty(), new Rectangle(0, 0, -1, 5).isEmpty());
      trace("containsRect", a.containsRect(new Rectangle(2, 2, 3, 3)), a.containsRect(new Rectangle(8, 8, 3, 3)));
      var b:Rectangle = a.clone();
      b.inflate(1, 2);
      trace("inflate", b, "equals", a.equals(new Rectangle(0, 0, 10, 10)), a.equals(b));
      b.offsetPoint(new Point(1, 2));
      trace("offset", b);
    }

    private function matrices():void {
      var m:Matrix = new Matrix();
      m.translate(10, 20);
      m.scale(2, 3);
      trace("translate, scale", m, m.transformPoint(new Point(1, 1)), m.deltaTransformPoint(new Point(1, 1)));
      m.invert();
      trace("invert", m);
      var singular:Matrix = new Matrix(0, 0, 0, 0, 5, 6);
      singular.invert();
      trace("singular invert", singular);
      var n:Matrix = new Matrix(1, 0, 0, 1, 5, 0);
      n.concat(new Matrix(2, 0, 0, 2, 1, 1));
      trace("concat", n);
      var box:Matrix = new Matrix();
      box.createBox(2, 3, 0, 4, 5);
      trace("createBox", box);
      box.createGradientBox(1638.4, 819.2, 0, 10, 20);
      trace("createGradientBox", box);
      var turned:Matrix = new Matrix();
      turned.rotate(Math.PI / 2);
      trace("rotate", turned);
      var copy:Matrix = new Matrix();
      copy.copyFrom(n);
      trace("copyFrom", String(copy), "identity", (function():Matrix { copy.identity(); return copy; })());
    }

    private function colorTransforms():void {
      var c:ColorTransform = new ColorTransform();
      c.color = 0x123456;
      trace("color", c.color, c);
      var a:ColorTransform = new ColorTransform(0.5, 1, 1, 1, 10, 0, 0, 0);
      a.concat(new ColorTransform(2, 1, 1, 1, 20, 0, 0, 0));
      trace("concat", a);
    }

    private function matrices3d():void {
      var m:Matrix3D = new Matrix3D();
      trace("identity", m.rawData);
      var raw:Vector.<Number> = m.rawData;
      raw[0] = 99;
      trace("rawData is a copy", m.rawData[0]);
      m.appendTranslation(1, 2, 3);
      trace("appendTranslation", m.rawData);
      m.rawData = raw;
      trace("rawData set", m.rawData[0], m.clone().rawData[0]);
    }
  }
}
