package flash.display {
  // The names scripts pass to the engine's settings.
  public final class PixelSnapping {
    public static const ALWAYS:String = "always";
    public static const AUTO:String = "auto";
    public static const NEVER:String = "never";
  }
}
