package flash.display {
  // The colour correction a movie asks of the stage.
  public final class ColorCorrection {
    public static const DEFAULT:String = "default";
    public static const ON:String = "on";
    public static const OFF:String = "off";
  }
}
