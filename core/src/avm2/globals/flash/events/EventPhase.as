package flash.events {
  // The values of Event.eventPhase during a dispatch.
  public final class EventPhase {
    public static const CAPTURING_PHASE:uint = 1;
    public static const AT_TARGET:uint = 2;
    public static const BUBBLING_PHASE:uint = 3;
  }
}
