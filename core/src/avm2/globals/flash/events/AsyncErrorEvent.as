package flash.events {
  // Its members come with the natives of its package.
  public class AsyncErrorEvent extends ErrorEvent {
    public function AsyncErrorEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false) {
      super(type, bubbles, cancelable);
    }
  }
}
