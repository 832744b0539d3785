package flash.geom {
  import __kestrune__.stub_method;

  // Projection helpers over Matrix3D.
  [NativeHooks(instance_allocator="class_::refuse_instantiation")]
  public final class Utils3D {
    public static function pointTowards(percent:Number, mat:Matrix3D, pos:Vector3D, at:Vector3D = null,
                                        up:Vector3D = null):Matrix3D {
      stub_method("flash.geom.Utils3D", "pointTowards");
      return null;
    }
    public static function projectVector(m:Matrix3D, v:Vector3D):Vector3D {
      stub_method("flash.geom.Utils3D", "projectVector");
      return null;
    }
    public static function projectVectors(m:Matrix3D, verts:Vector.<Number>, projectedVerts:Vector.<Number>,
                                          uvts:Vector.<Number>):void {
      stub_method("flash.geom.Utils3D", "projectVectors");
    }
  }
}
