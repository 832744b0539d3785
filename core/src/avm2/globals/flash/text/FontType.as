package flash.text {
  // The names of Font.fontType.
  public final class FontType {
    public static const DEVICE:String = "device";
    public static const EMBEDDED:String = "embedded";
    public static const EMBEDDED_CFF:String = "embeddedCFF";
  }
}
