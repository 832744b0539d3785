package flash.text {
  // The names of TextField.autoSize.
  public final class TextFieldAutoSize {
    public static const CENTER:String = "center";
    public static const LEFT:String = "left";
    public static const NONE:String = "none";
    public static const RIGHT:String = "right";
  }
}
