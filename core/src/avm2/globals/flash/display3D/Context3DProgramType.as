package flash.display3D {
  // The names scripts pass to the engine's settings.
  public final class Context3DProgramType {
    public static const VERTEX:String = "vertex";
    public static const FRAGMENT:String = "fragment";
  }
}
