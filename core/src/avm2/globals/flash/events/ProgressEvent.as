package flash.events {
  // Its members come with the natives of its package.
  public class ProgressEvent extends Event {
    public function ProgressEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false) {
      super(type, bubbles, cancelable);
    }
  }
}
