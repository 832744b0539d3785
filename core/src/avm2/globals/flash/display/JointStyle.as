package flash.display {
  // The corners of a stroke.
  public final class JointStyle {
    public static const BEVEL:String = "bevel";
    public static const MITER:String = "miter";
    public static const ROUND:String = "round";
  }
}
