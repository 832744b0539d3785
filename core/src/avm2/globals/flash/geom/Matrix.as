package flash.geom {
  public class Matrix {
    public var a:Number;
    public var b:Number;
    public var c:Number;
    public var d:Number;
    public var tx:Number;
    public var ty:Number;

    public function Matrix(a:Number = 1, b:Number = 0, c:Number = 0, d:Number = 1, tx:Number = 0, ty:Number = 0) {
      this.a = a;
      this.b = b;
      this.c = c;
      this.d = d;
      this.tx = tx;
      this.ty = ty;
    }

    public function clone():Matrix { return new Matrix(a, b, c, d, tx, ty); }

    // This matrix followed by m.
    public function concat(m:Matrix):void {
      var na:Number = m.a * a + m.c * b;
      var nb:Number = m.b * a + m.d * b;
      var nc:Number = m.a * c + m.c * d;
      var nd:Number = m.b * c + m.d * d;
      var ntx:Number = m.a * tx + m.c * ty + m.tx;
      var nty:Number = m.b * tx + m.d * ty + m.ty;
      setTo(na, nb, nc, nd, ntx, nty);
    }

    public function copyFrom(sourceMatrix:Matrix):void {
      setTo(sourceMatrix.a, sourceMatrix.b, sourceMatrix.c, sourceMatrix.d, sourceMatrix.tx, sourceMatrix.ty);
    }

    public function setTo(aa:Number, ba:Number, ca:Number, da:Number, txa:Number, tya:Number):void {
      a = aa;
      b = ba;
      c = ca;
      d = da;
      tx = txa;
      ty = tya;
    }

    public function identity():void { setTo(1, 0, 0, 1, 0, 0); }

    // A matrix that cannot be inverted becomes the zero matrix with the
    // translation negated.
    public function invert():void {
      var det:Number = a * d - b * c;
      if (det == 0) {
        setTo(0, 0, 0, 0, -tx, -ty);
        return;
      }
      var ia:Number = d / det;
      var ib:Number = -b / det;
      var ic:Number = -c / det;
      var id:Number = a / det;
      setTo(ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty));
    }

    public function createBox(scaleX:Number, scaleY:Number, rotation:Number = 0, tx:Number = 0, ty:Number = 0):void {
      var cos:Number = Math.cos(rotation);
      var sin:Number = Math.sin(rotation);
      setTo(scaleX * cos, scaleY * sin, -scaleX * sin, scaleY * cos, tx, ty);
    }

    // The box of a gradient: the unit gradient square (-819.2 to 819.2) fitted
    // to width x height at (tx, ty).
    public function createGradientBox(width:Number, height:Number, rotation:Number = 0, tx:Number = 0,
                                      ty:Number = 0):void {
      createBox(width / 1638.4, height / 1638.4, rotation, tx + width / 2, ty + height / 2);
    }

    public function rotate(angle:Number):void {
      var cos:Number = Math.cos(angle);
      var sin:Number = Math.sin(angle);
      concat(new Matrix(cos, sin, -sin, cos, 0, 0));
    }

    public function scale(sx:Number, sy:Number):void { concat(new Matrix(sx, 0, 0, sy, 0, 0)); }

    public function translate(dx:Number, dy:Number):void {
      tx += dx;
      ty += dy;
    }

    public function transformPoint(point:Point):Point {
      return new Point(a * point.x + c * point.y + tx, b * point.x + d * point.y + ty);
    }

    public function deltaTransformPoint(point:Point):Point {
      return new Point(a * point.x + c * point.y, b * point.x + d * point.y);
    }

    public function toString():String {
      return "(a=" + a + ", b=" + b + ", c=" + c + ", d=" + d + ", tx=" + tx + ", ty=" + ty + ")";
    }
  
    // The matrix as rows (a c tx), (b d ty), (0 0 1) and its columns.
    public function copyColumnFrom(column:uint, vector3D:Vector3D):void {
      if (column == 0) {
        a = vector3D.x;
        b = vector3D.y;
      } else if (column == 1) {
        c = vector3D.x;
        d = vector3D.y;
      } else if (column == 2) {
        tx = vector3D.x;
        ty = vector3D.y;
      }
    }
    public function copyColumnTo(column:uint, vector3D:Vector3D):void {
      if (column == 0) {
        vector3D.x = a;
        vector3D.y = b;
        vector3D.z = 0;
      } else if (column == 1) {
        vector3D.x = c;
        vector3D.y = d;
        vector3D.z = 0;
      } else if (column == 2) {
        vector3D.x = tx;
        vector3D.y = ty;
        vector3D.z = 1;
      }
    }
    public function copyRowFrom(row:uint, vector3D:Vector3D):void {
      if (row == 0) {
        a = vector3D.x;
        c = vector3D.y;
        tx = vector3D.z;
      } else if (row == 1) {
        b = vector3D.x;
        d = vector3D.y;
        ty = vector3D.z;
      }
    }
    public function copyRowTo(row:uint, vector3D:Vector3D):void {
      if (row == 0) {
        vector3D.x = a;
        vector3D.y = c;
        vector3D.z = tx;
      } else if (row == 1) {
        vector3D.x = b;
        vector3D.y = d;
        vector3D.z = ty;
      } else if (row == 2) {
        vector3D.x = 0;
        vector3D.y = 0;
        vector3D.z = 1;
      }
    }
}
}
