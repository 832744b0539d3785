package flash.ui {
  // How touch input is delivered (Multitouch.inputMode).
  public final class MultitouchInputMode {
    public static const NONE:String = "none";
    public static const GESTURE:String = "gesture";
    public static const TOUCH_POINT:String = "touchPoint";
  }
}
