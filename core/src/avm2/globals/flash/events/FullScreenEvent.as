package flash.events {
  // Its members come with the natives of its package.
  public class FullScreenEvent extends ActivityEvent {
    public function FullScreenEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false) {
      super(type, bubbles, cancelable);
    }
  }
}
