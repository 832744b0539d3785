package flash.ui {
  // The kinds of physical keyboard a device may have.
  public final class KeyboardType {
    public static const NONE:String = "none";
    public static const ALPHANUMERIC:String = "alphanumeric";
    public static const KEYPAD:String = "keypad";
  }
}
