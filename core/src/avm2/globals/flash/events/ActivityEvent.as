package flash.events {
  // Its members come with the natives of its package.
  public class ActivityEvent extends Event {
    public function ActivityEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false) {
      super(type, bubbles, cancelable);
    }
  }
}
