package flash.text {
  // The names of TextFormat.display.
  public final class TextFormatDisplay {
    public static const BLOCK:String = "block";
    public static const INLINE:String = "inline";
  }
}
