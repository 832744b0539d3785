package flash.events {
  // What raised or lowered a soft keyboard.
  public final class SoftKeyboardTrigger {
    public static const CONTENT_TRIGGERED:String = "contentTriggered";
    public static const USER_TRIGGERED:String = "userTriggered";
  }
}
