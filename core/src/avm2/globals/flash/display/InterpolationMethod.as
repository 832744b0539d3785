package flash.display {
  // The colour space a gradient blends its colours in.
  public final class InterpolationMethod {
    public static const LINEAR_RGB:String = "linearRGB";
    public static const RGB:String = "rgb";
  }
}
