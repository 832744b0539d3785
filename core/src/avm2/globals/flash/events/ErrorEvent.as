package flash.events {
  // Its members come with the natives of its package.
  public class ErrorEvent extends TextEvent {
    public function ErrorEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false) {
      super(type, bubbles, cancelable);
    }
  }
}
