package {
  import flash.display.Sprite;
  import flash.geom.ColorTransform;
  import flash.geom.Matrix;
  import flash.geom.Matrix3D;
  import flash.geom.Orientation3D;
  import flash.geom.Point;
  import flash.geom.Rectangle;
  import flash.geom.Vector3D;

  // The ActionScript methods of Point, Rectangle, Matrix, ColorTransform,
  // Vector3D and Matrix3D.
  public class GeomClasses extends Sprite {
    public function GeomClasses() {
      points();
      rectangles();
      matrices();
      colorTransforms();
      matrices3d();
      vectors3d();
      transforms3d();
      components3d();
      pointAt();
    }

    private static function degrees(v:Vector3D):String {
      var k:Number = 180 / Math.PI;
      return "(" + Math.round(v.x * k * 1000) / 1000 + ", " + Math.round(v.y * k * 1000) / 1000 + ", " +
             Math.round(v.z * k * 1000) / 1000 + ")";
    }

    // Whether two matrices agree to 1e-9 in every element.
    private static function close(a:Matrix3D, b:Matrix3D):Boolean {
      for (var i:int = 0; i < 16; i++) {
        if (Math.abs(a.rawData[i] - b.rawData[i]) > 1e-9) return false;
      }
      return true;
    }

    // Three decimals: enough to tell the results apart, free of the last
    // bits of sines and cosines.
    private static function r3(v:Vector3D):String {
      return "(" + Math.round(v.x * 1000) / 1000 + ", " + Math.round(v.y * 1000) / 1000 + ", " +
             Math.round(v.z * 1000) / 1000 + ", " + Math.round(v.w * 1000) / 1000 + ")";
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

    private function vectors3d():void {
      var a:Vector3D = new Vector3D(1, 2, 2, 5);
      trace("vector", a, a.length, a.lengthSquared, a.w, "axes", Vector3D.X_AXIS, Vector3D.Z_AXIS);
      trace("add", r3(a.add(new Vector3D(1, 1, 1, 1))), "subtract", r3(a.subtract(new Vector3D(1, 1, 1, 1))));
      trace("cross", r3(Vector3D.X_AXIS.crossProduct(Vector3D.Y_AXIS)), "dot", a.dotProduct(new Vector3D(3, 2, 1)));
      var n:Vector3D = a.clone();
      trace("normalize", n.normalize(), r3(n), "zero", new Vector3D().normalize());
      var p:Vector3D = new Vector3D(2, 4, 6, 2);
      p.project();
      trace("project", r3(p));
      var b:Vector3D = new Vector3D(1, 2, 2, 0);
      trace("equals", a.equals(b), a.equals(b, true), "nearEquals", a.nearEquals(new Vector3D(1.05, 2, 2), 0.1),
            a.nearEquals(new Vector3D(1.2, 2, 2), 0.1));
      trace("angleBetween", Vector3D.angleBetween(Vector3D.X_AXIS, Vector3D.Y_AXIS) == Math.PI / 2, "distance",
            Vector3D.distance(new Vector3D(1, 1, 1), new Vector3D(4, 5, 1)));
      b.scaleBy(2);
      b.incrementBy(new Vector3D(1, 1, 1));
      b.negate();
      trace("scale, increment, negate", r3(b));
    }

    private function transforms3d():void {
      var point:Vector3D = new Vector3D(1, 1, 1);
      var appended:Matrix3D = new Matrix3D();
      appended.appendScale(2, 2, 2);
      appended.appendTranslation(10, 0, 0);
      var prepended:Matrix3D = new Matrix3D();
      prepended.appendScale(2, 2, 2);
      prepended.prependTranslation(10, 0, 0);
      trace("scale then translate", r3(appended.transformVector(point)), "translate then scale",
            r3(prepended.transformVector(point)), "delta", r3(appended.deltaTransformVector(point)));
      var turned:Matrix3D = new Matrix3D();
      turned.appendRotation(90, Vector3D.Z_AXIS);
      trace("rotate 90 about z", r3(turned.transformVector(Vector3D.X_AXIS)));
      var pivoted:Matrix3D = new Matrix3D();
      pivoted.appendRotation(180, new Vector3D(0, 0, 5), new Vector3D(1, 0, 0));
      trace("about a pivot", r3(pivoted.transformVector(new Vector3D(2, 0, 0))));
      var both:Matrix3D = new Matrix3D();
      both.appendTranslation(0, 0, 7);
      both.prependRotation(90, Vector3D.X_AXIS);
      trace("rotate first", r3(both.transformVector(Vector3D.Y_AXIS)));

      var m:Matrix3D = new Matrix3D();
      m.appendScale(2, 3, 4);
      trace("determinant", m.determinant);
      m.appendRotation(30, new Vector3D(1, 1, 0));
      m.appendTranslation(5, -6, 7);
      var inverse:Matrix3D = m.clone();
      trace("invert", inverse.invert(), r3(inverse.transformVector(m.transformVector(new Vector3D(3, 4, 5)))));
      var chained:Matrix3D = m.clone();
      chained.append(inverse);
      trace("append inverse", r3(chained.transformVector(new Vector3D(3, 4, 5))));
      var singular:Matrix3D = new Matrix3D();
      singular.appendScale(1, 0, 1);
      trace("singular", singular.invert(), singular.rawData);

      var t:Matrix3D = new Matrix3D(new <Number>[1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16]);
      t.transpose();
      trace("transpose", t.rawData);
      trace("position", r3(t.position));
      t.position = new Vector3D(-1, -2, -3);
      trace("position set", t.rawData);
      var row:Vector3D = new Vector3D();
      t.copyRowTo(1, row);
      var column:Vector3D = new Vector3D();
      t.copyColumnTo(2, column);
      trace("row 1", r3(row), "column 2", r3(column));
      t.copyColumnFrom(0, new Vector3D(0, 0, 0, 1));
      t.copyRowFrom(3, new Vector3D(9, 9, 9, 9));
      trace("column 0 and row 3 set", t.rawData);

      var data:Vector.<Number> = new <Number>[-1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16];
      var copied:Matrix3D = new Matrix3D();
      copied.copyRawDataFrom(data, 1, true);
      trace("copyRawDataFrom 1 transposed", copied.rawData);
      var out:Vector.<Number> = new <Number>[0, 0];
      copied.copyRawDataTo(out, 2);
      trace("copyRawDataTo 2", out);
      try {
        copied.copyRawDataFrom(new <Number>[1, 2, 3]);
      } catch (e:RangeError) {
        trace("too short", e.errorID, copied.rawData[0]);
      }
      var into:Matrix3D = new Matrix3D();
      copied.copyToMatrix3D(into);
      trace("copyToMatrix3D", into.rawData[1]);

      var points:Vector.<Number> = new <Number>[1, 1, 1, 2, 0, 0, 9];
      var mapped:Vector.<Number> = new Vector.<Number>();
      appended.transformVectors(points, mapped);
      trace("transformVectors", mapped);
    }

    private function components3d():void {
      var m:Matrix3D = new Matrix3D();
      m.appendScale(2, 3, 4);
      m.appendRotation(30, Vector3D.X_AXIS);
      m.appendRotation(45, Vector3D.Y_AXIS);
      m.appendRotation(60, Vector3D.Z_AXIS);
      m.appendTranslation(1, 2, 3);
      var euler:Vector.<Vector3D> = m.decompose();
      trace("decompose", r3(euler[0]), degrees(euler[1]), r3(euler[2]));
      var styles:Array = [Orientation3D.EULER_ANGLES, Orientation3D.QUATERNION, Orientation3D.AXIS_ANGLE];
      for each (var style:String in styles) {
        var back:Matrix3D = new Matrix3D();
        trace("recompose", style, back.recompose(m.decompose(style), style), close(back, m));
      }
      var turned:Matrix3D = new Matrix3D();
      turned.appendRotation(90, Vector3D.Z_AXIS);
      trace("quaternion", r3(turned.decompose(Orientation3D.QUATERNION)[1]), "axis and angle",
            r3(turned.decompose(Orientation3D.AXIS_ANGLE)[1]));
      var mirrored:Matrix3D = new Matrix3D();
      mirrored.appendScale(-1, 1, 1);
      trace("mirrored", r3(mirrored.decompose()[2]), degrees(mirrored.decompose()[1]));
      var kept:Matrix3D = m.clone();
      var flat:Vector.<Vector3D> = m.decompose();
      flat[2] = new Vector3D(1, 0, 1);
      trace("scale 0", kept.recompose(flat), close(kept, m), "two components",
            kept.recompose(new <Vector3D>[new Vector3D(), new Vector3D()]));

      var from:Matrix3D = new Matrix3D();
      from.appendTranslation(10, 0, 0);
      var to:Matrix3D = new Matrix3D();
      to.appendScale(3, 3, 3);
      to.appendRotation(90, Vector3D.Z_AXIS);
      to.appendTranslation(20, 40, 0);
      var half:Matrix3D = Matrix3D.interpolate(from, to, 0.5);
      var parts:Vector.<Vector3D> = half.decompose();
      trace("interpolate halfway", r3(parts[0]), degrees(parts[1]), r3(parts[2]), "ends",
            close(Matrix3D.interpolate(from, to, 0), from), close(Matrix3D.interpolate(from, to, 1), to));
      from.interpolateTo(to, 1);
      trace("interpolateTo", close(from, to));
    }
    // The raw data to three decimals.
    private static function raw3(m:Matrix3D):String {
      var out:Array = [];
      for each (var v:Number in m.rawData) out.push(Math.round(v * 1000) / 1000);
      return out.join(",");
    }

    private function pointAt():void {
      var ahead:Matrix3D = new Matrix3D();
      ahead.pointAt(new Vector3D(10, 0, 0));
      var scaled:Matrix3D = new Matrix3D();
      scaled.appendScale(2, 2, 2);
      scaled.appendTranslation(0, 0, 5);
      scaled.pointAt(new Vector3D(0, 0, 9));
      trace("pointAt", raw3(ahead), "scale kept", raw3(scaled));
      var own:Matrix3D = new Matrix3D();
      own.pointAt(new Vector3D(0, 3, 0), new Vector3D(1, 0, 0), new Vector3D(0, 0, 1));
      var slanted:Matrix3D = new Matrix3D();
      slanted.appendTranslation(1, 1, 1);
      slanted.pointAt(new Vector3D(4, 5, 1));
      trace("pointAt own axes", raw3(own), "slanted", raw3(slanted));
      var turned:Matrix3D = new Matrix3D();
      turned.appendRotation(30, Vector3D.Z_AXIS);
      turned.appendTranslation(1, 2, 3);
      var kept:Matrix3D = turned.clone();
      kept.pointAt(new Vector3D(1, 2, 3));
      var alongUp:Matrix3D = turned.clone();
      alongUp.pointAt(new Vector3D(1, -2, 3));
      var parallel:Matrix3D = turned.clone();
      parallel.pointAt(new Vector3D(9, 9, 9), new Vector3D(0, 2, 0));
      trace("pointAt unchanged", close(kept, turned), close(alongUp, turned), close(parallel, turned));
    }
  }
}
