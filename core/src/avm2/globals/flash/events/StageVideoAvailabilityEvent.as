package flash.events {
  // Whether stage video can be used.
  public class StageVideoAvailabilityEvent extends Event {
    public static const STAGE_VIDEO_AVAILABILITY:String = "stageVideoAvailability";

    private var _availability:String;

    public function StageVideoAvailabilityEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false,
                                                availability:String = null) {
      super(type, bubbles, cancelable);
      _availability = availability;
    }

    public function get availability():String { return _availability; }

    // Stage video is never available here: no driver, no reason to give.
    public function get driver():String { return null; }
    public function get reason():String { return null; }

    override public function clone():Event {
      return new StageVideoAvailabilityEvent(type, bubbles, cancelable, _availability);
    }
    override public function toString():String {
      return formatToString("StageVideoAvailabilityEvent", "type", "bubbles", "cancelable", "eventPhase",
                            "availability");
    }
  }
}
