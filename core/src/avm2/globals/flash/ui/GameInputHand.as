package flash.ui {
  // The hand meant to work a game input control.
  public final class GameInputHand {
    public static const RIGHT:String = "right";
    public static const LEFT:String = "left";
    public static const UNKNOWN:String = "unknown";
  }
}
