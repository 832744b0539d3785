package flash.events {
  // Its members come with the natives of its package.
  public class FocusEvent extends Event {
    public function FocusEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false) {
      super(type, bubbles, cancelable);
    }
  }
}
