package flash.display3D {
  // The names scripts pass to the engine's settings.
  public final class Context3DRenderMode {
    public static const AUTO:String = "auto";
    public static const SOFTWARE:String = "software";
  }
}
