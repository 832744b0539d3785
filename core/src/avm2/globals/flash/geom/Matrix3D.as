package flash.geom {
  // A 4 x 4 matrix in column order: element (row, column) is at index
  // column * 4 + row, the translation at 12, 13 and 14. Only its values are
  // kept: the engine draws no 3-D transforms, and the natives read the
  // values directly (a length other than 16 is refused where they are read).
  // "Append" puts a transform after this one (lhs x this), "prepend" before
  // it (this x rhs).
  public class Matrix3D {
    private var _rawData:Vector.<Number>;

    public function Matrix3D(v:Vector.<Number> = null) {
      if (v != null) {
        _rawData = v.concat();
      } else {
        _rawData = identityData();
      }
    }

    private static function identityData():Vector.<Number> {
      return new <Number>[1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1];
    }

    // The product a x b of two raw-data vectors.
    private static function product(a:Vector.<Number>, b:Vector.<Number>):Vector.<Number> {
      var out:Vector.<Number> = new Vector.<Number>(16);
      for (var column:int = 0; column < 4; column++) {
        for (var row:int = 0; row < 4; row++) {
          out[column * 4 + row] = a[row] * b[column * 4] + a[4 + row] * b[column * 4 + 1] +
                                  a[8 + row] * b[column * 4 + 2] + a[12 + row] * b[column * 4 + 3];
        }
      }
      return out;
    }

    private static function translationData(x:Number, y:Number, z:Number):Vector.<Number> {
      return new <Number>[1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1];
    }

    private static function scaleData(x:Number, y:Number, z:Number):Vector.<Number> {
      return new <Number>[x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1];
    }

    // A rotation by the right-hand rule about the axis (made unit length)
    // through the pivot, or through the origin without one.
    private static function rotationData(degrees:Number, axis:Vector3D, pivot:Vector3D):Vector.<Number> {
      var l:Number = axis.length;
      var x:Number = axis.x / l;
      var y:Number = axis.y / l;
      var z:Number = axis.z / l;
      var radians:Number = degrees * Math.PI / 180;
      var c:Number = Math.cos(radians);
      var s:Number = Math.sin(radians);
      var t:Number = 1 - c;
      var r:Vector.<Number> = new <Number>[t * x * x + c, t * x * y + s * z, t * x * z - s * y, 0,
                                           t * x * y - s * z, t * y * y + c, t * y * z + s * x, 0,
                                           t * x * z + s * y, t * y * z - s * x, t * z * z + c, 0,
                                           0, 0, 0, 1];
      if (pivot == null) return r;
      return product(translationData(pivot.x, pivot.y, pivot.z),
                     product(r, translationData(-pivot.x, -pivot.y, -pivot.z)));
    }

    public function get rawData():Vector.<Number> { return _rawData.concat(); }
    public function set rawData(v:Vector.<Number>):void { _rawData = v.concat(); }

    public function get position():Vector3D { return new Vector3D(_rawData[12], _rawData[13], _rawData[14]); }
    public function set position(pos:Vector3D):void {
      _rawData[12] = pos.x;
      _rawData[13] = pos.y;
      _rawData[14] = pos.z;
    }

    // The twelve 2 x 2 minors of the first two and the last two columns
    // (s0-s5, then c0-c5) that the determinant and the inverse are built of.
    private static function minors(m:Vector.<Number>):Vector.<Number> {
      return new <Number>[m[0] * m[5] - m[1] * m[4], m[0] * m[6] - m[2] * m[4], m[0] * m[7] - m[3] * m[4],
                          m[1] * m[6] - m[2] * m[5], m[1] * m[7] - m[3] * m[5], m[2] * m[7] - m[3] * m[6],
                          m[8] * m[13] - m[9] * m[12], m[8] * m[14] - m[10] * m[12], m[8] * m[15] - m[11] * m[12],
                          m[9] * m[14] - m[10] * m[13], m[9] * m[15] - m[11] * m[13], m[10] * m[15] - m[11] * m[14]];
    }

    private static function determinantOf(n:Vector.<Number>):Number {
      return n[0] * n[11] - n[1] * n[10] + n[2] * n[9] + n[3] * n[8] - n[4] * n[7] + n[5] * n[6];
    }

    public function get determinant():Number { return determinantOf(minors(_rawData)); }

    public function clone():Matrix3D { return new Matrix3D(_rawData); }
    public function copyFrom(sourceMatrix3D:Matrix3D):void { _rawData = sourceMatrix3D.rawData; }
    public function copyToMatrix3D(dest:Matrix3D):void { dest.rawData = _rawData; }

    public function identity():void { _rawData = identityData(); }

    public function append(lhs:Matrix3D):void { _rawData = product(lhs._rawData, _rawData); }
    public function prepend(rhs:Matrix3D):void { _rawData = product(_rawData, rhs._rawData); }

    public function appendTranslation(x:Number, y:Number, z:Number):void {
      _rawData = product(translationData(x, y, z), _rawData);
    }
    public function prependTranslation(x:Number, y:Number, z:Number):void {
      _rawData = product(_rawData, translationData(x, y, z));
    }
    public function appendScale(xScale:Number, yScale:Number, zScale:Number):void {
      _rawData = product(scaleData(xScale, yScale, zScale), _rawData);
    }
    public function prependScale(xScale:Number, yScale:Number, zScale:Number):void {
      _rawData = product(_rawData, scaleData(xScale, yScale, zScale));
    }
    public function appendRotation(degrees:Number, axis:Vector3D, pivotPoint:Vector3D = null):void {
      _rawData = product(rotationData(degrees, axis, pivotPoint), _rawData);
    }
    public function prependRotation(degrees:Number, axis:Vector3D, pivotPoint:Vector3D = null):void {
      _rawData = product(_rawData, rotationData(degrees, axis, pivotPoint));
    }

    // False, and nothing changes, for a matrix without an inverse.
    public function invert():Boolean {
      var m:Vector.<Number> = _rawData;
      var n:Vector.<Number> = minors(m);
      var det:Number = determinantOf(n);
      if (det == 0 || isNaN(det)) return false;
      var s0:Number = n[0], s1:Number = n[1], s2:Number = n[2], s3:Number = n[3], s4:Number = n[4], s5:Number = n[5];
      var c0:Number = n[6], c1:Number = n[7], c2:Number = n[8], c3:Number = n[9], c4:Number = n[10], c5:Number = n[11];
      var k:Number = 1 / det;
      _rawData = new <Number>[
        (m[5] * c5 - m[6] * c4 + m[7] * c3) * k, (-m[1] * c5 + m[2] * c4 - m[3] * c3) * k,
        (m[13] * s5 - m[14] * s4 + m[15] * s3) * k, (-m[9] * s5 + m[10] * s4 - m[11] * s3) * k,
        (-m[4] * c5 + m[6] * c2 - m[7] * c1) * k, (m[0] * c5 - m[2] * c2 + m[3] * c1) * k,
        (-m[12] * s5 + m[14] * s2 - m[15] * s1) * k, (m[8] * s5 - m[10] * s2 + m[11] * s1) * k,
        (m[4] * c4 - m[5] * c2 + m[7] * c0) * k, (-m[0] * c4 + m[1] * c2 - m[3] * c0) * k,
        (m[12] * s4 - m[13] * s2 + m[15] * s0) * k, (-m[8] * s4 + m[9] * s2 - m[11] * s0) * k,
        (-m[4] * c3 + m[5] * c1 - m[6] * c0) * k, (m[0] * c3 - m[1] * c1 + m[2] * c0) * k,
        (-m[12] * s3 + m[13] * s1 - m[14] * s0) * k, (m[8] * s3 - m[9] * s1 + m[10] * s0) * k];
      return true;
    }

    public function transpose():void {
      var m:Vector.<Number> = _rawData.concat();
      for (var column:int = 0; column < 4; column++) {
        for (var row:int = 0; row < 4; row++) _rawData[column * 4 + row] = m[row * 4 + column];
      }
    }

    // The point (x, y, z, 1) mapped; w is the fourth row's sum.
    public function transformVector(v:Vector3D):Vector3D {
      var m:Vector.<Number> = _rawData;
      return new Vector3D(m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12],
                          m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13],
                          m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14],
                          m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15]);
    }

    // The direction (x, y, z, 0) mapped: the translation plays no part.
    public function deltaTransformVector(v:Vector3D):Vector3D {
      var m:Vector.<Number> = _rawData;
      return new Vector3D(m[0] * v.x + m[4] * v.y + m[8] * v.z,
                          m[1] * v.x + m[5] * v.y + m[9] * v.z,
                          m[2] * v.x + m[6] * v.y + m[10] * v.z,
                          m[3] * v.x + m[7] * v.y + m[11] * v.z);
    }

    // Each whole (x, y, z) triple of vin mapped as a point into the same
    // places of vout.
    public function transformVectors(vin:Vector.<Number>, vout:Vector.<Number>):void {
      var m:Vector.<Number> = _rawData;
      for (var i:int = 0; i + 2 < vin.length; i += 3) {
        var x:Number = vin[i];
        var y:Number = vin[i + 1];
        var z:Number = vin[i + 2];
        vout[i] = m[0] * x + m[4] * y + m[8] * z + m[12];
        vout[i + 1] = m[1] * x + m[5] * y + m[9] * z + m[13];
        vout[i + 2] = m[2] * x + m[6] * y + m[10] * z + m[14];
      }
    }

    public function copyRowFrom(row:uint, vector3D:Vector3D):void {
      _rawData[row] = vector3D.x;
      _rawData[row + 4] = vector3D.y;
      _rawData[row + 8] = vector3D.z;
      _rawData[row + 12] = vector3D.w;
    }
    public function copyRowTo(row:uint, vector3D:Vector3D):void {
      vector3D.x = _rawData[row];
      vector3D.y = _rawData[row + 4];
      vector3D.z = _rawData[row + 8];
      vector3D.w = _rawData[row + 12];
    }
    public function copyColumnFrom(column:uint, vector3D:Vector3D):void {
      _rawData[column * 4] = vector3D.x;
      _rawData[column * 4 + 1] = vector3D.y;
      _rawData[column * 4 + 2] = vector3D.z;
      _rawData[column * 4 + 3] = vector3D.w;
    }
    public function copyColumnTo(column:uint, vector3D:Vector3D):void {
      vector3D.x = _rawData[column * 4];
      vector3D.y = _rawData[column * 4 + 1];
      vector3D.z = _rawData[column * 4 + 2];
      vector3D.w = _rawData[column * 4 + 3];
    }

    // Translation, rotation and scale, in the order recompose applies them
    // backwards: the scale first, then the rotation (for Euler angles about
    // x, then y, then z, in radians; a quaternion has w last; an axis and
    // angle has the angle in w), then the translation. A mirrored matrix
    // shows as a negative x scale.
    public function decompose(orientationStyle:String = "eulerAngles"):Vector.<Vector3D> {
      var m:Vector.<Number> = _rawData;
      var scale:Vector3D = new Vector3D(Math.sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]),
                                        Math.sqrt(m[4] * m[4] + m[5] * m[5] + m[6] * m[6]),
                                        Math.sqrt(m[8] * m[8] + m[9] * m[9] + m[10] * m[10]));
      var det3:Number = m[0] * (m[5] * m[10] - m[6] * m[9]) - m[4] * (m[1] * m[10] - m[2] * m[9]) +
                        m[8] * (m[1] * m[6] - m[2] * m[5]);
      if (det3 < 0) scale.x = -scale.x;
      // The rotation alone, in column order; a column of scale 0 stays 0.
      var s:Vector.<Number> = new <Number>[scale.x, scale.y, scale.z];
      var r:Vector.<Number> = new Vector.<Number>(9);
      for (var column:int = 0; column < 3; column++) {
        for (var row:int = 0; row < 3; row++) {
          r[column * 3 + row] = s[column] == 0 ? 0 : m[column * 4 + row] / s[column];
        }
      }
      var rotation:Vector3D;
      if (orientationStyle == Orientation3D.EULER_ANGLES) {
        var ry:Number = Math.asin(Math.max(-1, Math.min(1, -r[2])));
        if (Math.abs(r[2]) < 0.99999) {
          rotation = new Vector3D(Math.atan2(r[5], r[8]), ry, Math.atan2(r[1], r[0]));
        } else {
          rotation = new Vector3D(Math.atan2(-r[7], r[4]), ry, 0);
        }
      } else {
        var q:Vector3D = quaternionOf(r);
        if (orientationStyle == Orientation3D.QUATERNION) {
          rotation = q;
        } else {
          var half:Number = Math.sqrt(1 - q.w * q.w);
          rotation = half > 0 ? new Vector3D(q.x / half, q.y / half, q.z / half, 2 * Math.acos(q.w))
                              : new Vector3D(0, 0, 0, 0);
        }
      }
      return new <Vector3D>[new Vector3D(m[12], m[13], m[14]), rotation, scale];
    }

    // The matrix of three components as decompose gives them; false, and
    // nothing changes, for fewer than three or a scale of 0.
    public function recompose(components:Vector.<Vector3D>, orientationStyle:String = "eulerAngles"):Boolean {
      if (components.length < 3) return false;
      var t:Vector3D = components[0];
      var o:Vector3D = components[1];
      var scale:Vector3D = components[2];
      if (scale.x == 0 || scale.y == 0 || scale.z == 0) return false;
      var r:Vector.<Number>;
      if (orientationStyle == Orientation3D.EULER_ANGLES) {
        var cx:Number = Math.cos(o.x), sx:Number = Math.sin(o.x);
        var cy:Number = Math.cos(o.y), sy:Number = Math.sin(o.y);
        var cz:Number = Math.cos(o.z), sz:Number = Math.sin(o.z);
        r = new <Number>[cy * cz, cy * sz, -sy,
                         sx * sy * cz - cx * sz, sx * sy * sz + cx * cz, sx * cy,
                         cx * sy * cz + sx * sz, cx * sy * sz - sx * cz, cx * cy];
      } else if (orientationStyle == Orientation3D.QUATERNION) {
        r = rotationOfQuaternion(o);
      } else {
        var l:Number = Math.sqrt(o.x * o.x + o.y * o.y + o.z * o.z);
        var h:Number = l == 0 ? 0 : Math.sin(o.w / 2) / l;
        r = rotationOfQuaternion(new Vector3D(o.x * h, o.y * h, o.z * h, Math.cos(o.w / 2)));
      }
      var s:Vector.<Number> = new <Number>[scale.x, scale.y, scale.z];
      var m:Vector.<Number> = new <Number>[0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, t.x, t.y, t.z, 1];
      for (var column:int = 0; column < 3; column++) {
        for (var row:int = 0; row < 3; row++) m[column * 4 + row] = r[column * 3 + row] * s[column];
      }
      _rawData = m;
      return true;
    }

    // The unit quaternion (x, y, z, w) of a rotation in column order, w not negative.
    private static function quaternionOf(r:Vector.<Number>):Vector3D {
      var q:Vector3D;
      var trace:Number = r[0] + r[4] + r[8];
      var k:Number;
      if (trace > 0) {
        k = 0.5 / Math.sqrt(trace + 1);
        q = new Vector3D((r[5] - r[7]) * k, (r[6] - r[2]) * k, (r[1] - r[3]) * k, 0.25 / k);
      } else if (r[0] > r[4] && r[0] > r[8]) {
        k = 2 * Math.sqrt(1 + r[0] - r[4] - r[8]);
        q = new Vector3D(0.25 * k, (r[3] + r[1]) / k, (r[6] + r[2]) / k, (r[5] - r[7]) / k);
      } else if (r[4] > r[8]) {
        k = 2 * Math.sqrt(1 + r[4] - r[0] - r[8]);
        q = new Vector3D((r[3] + r[1]) / k, 0.25 * k, (r[7] + r[5]) / k, (r[6] - r[2]) / k);
      } else {
        k = 2 * Math.sqrt(1 + r[8] - r[0] - r[4]);
        q = new Vector3D((r[6] + r[2]) / k, (r[7] + r[5]) / k, 0.25 * k, (r[1] - r[3]) / k);
      }
      if (q.w < 0) {
        q.negate();
        q.w = -q.w;
      }
      return q;
    }

    // The rotation of a quaternion (made unit length), in column order.
    private static function rotationOfQuaternion(q:Vector3D):Vector.<Number> {
      var l:Number = Math.sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
      var x:Number = q.x / l, y:Number = q.y / l, z:Number = q.z / l, w:Number = q.w / l;
      return new <Number>[1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w),
                          2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w),
                          2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)];
    }

    // Translation and scale moved in a straight line, the rotation along the
    // shortest arc between the two (percent 0 gives thisMat, 1 toMat).
    public static function interpolate(thisMat:Matrix3D, toMat:Matrix3D, percent:Number):Matrix3D {
      var a:Vector.<Vector3D> = thisMat.decompose(Orientation3D.QUATERNION);
      var b:Vector.<Vector3D> = toMat.decompose(Orientation3D.QUATERNION);
      var lerp:Function = function(p:Vector3D, q:Vector3D):Vector3D {
        return new Vector3D(p.x + (q.x - p.x) * percent, p.y + (q.y - p.y) * percent, p.z + (q.z - p.z) * percent);
      };
      var out:Matrix3D = new Matrix3D();
      out.recompose(new <Vector3D>[lerp(a[0], b[0]), slerp(a[1], b[1], percent), lerp(a[2], b[2])],
                    Orientation3D.QUATERNION);
      return out;
    }

    public function interpolateTo(toMat:Matrix3D, percent:Number):void {
      _rawData = interpolate(this, toMat, percent)._rawData;
    }

    private static function slerp(p:Vector3D, q:Vector3D, t:Number):Vector3D {
      var cos:Number = p.x * q.x + p.y * q.y + p.z * q.z + p.w * q.w;
      var qx:Number = q.x, qy:Number = q.y, qz:Number = q.z, qw:Number = q.w;
      if (cos < 0) {
        cos = -cos;
        qx = -qx;
        qy = -qy;
        qz = -qz;
        qw = -qw;
      }
      var k0:Number = 1 - t;
      var k1:Number = t;
      // Nearly the same rotation: a straight line is as good and stays finite.
      if (cos < 0.9999) {
        var angle:Number = Math.acos(cos);
        var sin:Number = Math.sin(angle);
        k0 = Math.sin((1 - t) * angle) / sin;
        k1 = Math.sin(t * angle) / sin;
      }
      return new Vector3D(p.x * k0 + qx * k1, p.y * k0 + qy * k1, p.z * k0 + qz * k1, p.w * k0 + qw * k1);
    }

    // Turns the matrix in place so that its object-space direction `at`
    // (default (0, 0, -1)) faces the world position `pos`, and its
    // object-space `up` (default (0, -1, 0)) leans as near to the world's
    // `up` as that allows. The translation and the scale are kept. Nothing
    // changes when `pos` is the matrix's own position or lies straight along
    // `up` from it, or when `at` and `up` are parallel: no turn is defined.
    public function pointAt(pos:Vector3D, at:Vector3D = null, up:Vector3D = null):void {
      if (at == null) at = new Vector3D(0, 0, -1);
      if (up == null) up = new Vector3D(0, -1, 0);
      var m:Vector.<Number> = _rawData;
      var object:Vector.<Number> = frameOf(at, up);
      var world:Vector.<Number> = frameOf(new Vector3D(pos.x - m[12], pos.y - m[13], pos.z - m[14]), up);
      if (object == null || world == null) return;
      var scale:Vector3D = decompose()[2];
      var s:Vector.<Number> = new <Number>[scale.x, scale.y, scale.z];
      // The rotation takes each axis of the object's frame to the same axis
      // of the world's: world x transpose(object).
      for (var column:int = 0; column < 3; column++) {
        for (var row:int = 0; row < 3; row++) {
          m[column * 4 + row] = (world[row] * object[column] + world[3 + row] * object[3 + column] +
                                 world[6 + row] * object[6 + column]) * s[column];
        }
      }
    }

    // The right-handed orthonormal frame (forward, up, forward x up) of a
    // forward direction and the part of `up` across it, as nine values;
    // null when either is of length 0.
    private static function frameOf(forward:Vector3D, up:Vector3D):Vector.<Number> {
      var f:Vector3D = forward.clone();
      if (f.normalize() == 0) return null;
      var along:Number = up.dotProduct(f);
      var u:Vector3D = new Vector3D(up.x - along * f.x, up.y - along * f.y, up.z - along * f.z);
      if (u.normalize() == 0) return null;
      var side:Vector3D = f.crossProduct(u);
      return new <Number>[f.x, f.y, f.z, u.x, u.y, u.z, side.x, side.y, side.z];
    }

    // Sixteen values from `index` on, in column order or (transposed) in row
    // order; a vector too short for them fails as an index past its end.
    public function copyRawDataFrom(vector:Vector.<Number>, index:uint = 0, transpose:Boolean = false):void {
      var m:Vector.<Number> = new Vector.<Number>(16);
      for (var i:int = 0; i < 16; i++) m[i] = vector[index + i];
      _rawData = m;
      if (transpose) this.transpose();
    }
    public function copyRawDataTo(vector:Vector.<Number>, index:uint = 0, transpose:Boolean = false):void {
      var m:Vector.<Number> = _rawData;
      for (var i:int = 0; i < 16; i++) vector[index + i] = transpose ? m[(i % 4) * 4 + int(i / 4)] : m[i];
    }
  }
}
