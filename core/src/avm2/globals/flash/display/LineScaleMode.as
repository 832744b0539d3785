package flash.display {
  // Which scalings a stroke's width follows.
  public final class LineScaleMode {
    public static const HORIZONTAL:String = "horizontal";
    public static const NONE:String = "none";
    public static const NORMAL:String = "normal";
    public static const VERTICAL:String = "vertical";
  }
}
