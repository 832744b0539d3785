package flash.geom {
  // A 4 x 4 matrix in column order. Only its values are kept: the engine
  // draws no 3-D transforms, and the natives read the values directly (a
  // length other than 16 is refused where they are read).
  public class Matrix3D {
    private var _rawData:Vector.<Number>;

    public function Matrix3D(v:Vector.<Number> = null) {
      if (v != null) {
        _rawData = v.concat();
      } else {
        _rawData = new <Number>[1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1];
      }
    }

    public function get rawData():Vector.<Number> { return _rawData.concat(); }
    public function set rawData(v:Vector.<Number>):void { _rawData = v.concat(); }

    public function clone():Matrix3D { return new Matrix3D(_rawData); }
    public function copyFrom(sourceMatrix3D:Matrix3D):void { _rawData = sourceMatrix3D.rawData; }

    public function identity():void {
      _rawData = new <Number>[1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1];
    }

    public function appendTranslation(x:Number, y:Number, z:Number):void {
      _rawData[12] += x;
      _rawData[13] += y;
      _rawData[14] += z;
    }
  }
}
