package flash.events {
  // Its members come with the natives of its package.
  public class HTTPStatusEvent extends Event {
    public function HTTPStatusEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false) {
      super(type, bubbles, cancelable);
    }
  }
}
