package flash.events {
  // Its members come with the natives of its package.
  public class StatusEvent extends Event {
    public function StatusEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false) {
      super(type, bubbles, cancelable);
    }
  }
}
