package flash.display3D {
  // How a Stage3D context fills its triangles.
  public final class Context3DFillMode {
    public static const SOLID:String = "solid";
    public static const WIREFRAME:String = "wireframe";
  }
}
