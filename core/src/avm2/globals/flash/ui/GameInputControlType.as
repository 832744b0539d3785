package flash.ui {
  // The kinds of control of a game input device.
  public final class GameInputControlType {
    public static const MOVEMENT:String = "movement";
    public static const ROTATION:String = "rotation";
    public static const DIRECTION:String = "direction";
    public static const ACCELERATION:String = "acceleration";
    public static const BUTTON:String = "button";
    public static const TRIGGER:String = "trigger";
  }
}
