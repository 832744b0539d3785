package flash.events {
  // The stages of a gesture (GestureEvent.phase).
  public final class GesturePhase {
    public static const BEGIN:String = "begin";
    public static const UPDATE:String = "update";
    public static const END:String = "end";
    public static const ALL:String = "all";
  }
}
