package flash.display3D {
  // The names scripts pass to the engine's settings.
  public final class Context3DMipFilter {
    public static const MIPLINEAR:String = "miplinear";
    public static const MIPNEAREST:String = "mipnearest";
    public static const MIPNONE:String = "mipnone";
  }
}
