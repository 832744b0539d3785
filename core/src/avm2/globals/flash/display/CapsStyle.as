package flash.display {
  // The ends of a stroke.
  public final class CapsStyle {
    public static const NONE:String = "none";
    public static const ROUND:String = "round";
    public static const SQUARE:String = "square";
  }
}
