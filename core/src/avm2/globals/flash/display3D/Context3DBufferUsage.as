package flash.display3D {
  // The names scripts pass to the engine's settings.
  public final class Context3DBufferUsage {
    public static const DYNAMIC_DRAW:String = "dynamicDraw";
    public static const STATIC_DRAW:String = "staticDraw";
  }
}
