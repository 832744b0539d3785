package {
  import flash.geom.Matrix3D;

  // A matrix whose copy is no matrix.
  public class BadMatrix extends Matrix3D {
    override public function clone():Matrix3D { return null; }
  }
}
