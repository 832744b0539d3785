package flash.events {
  // Its members come with the natives of its package.
  public class KeyboardEvent extends Event {
    public function KeyboardEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false) {
      super(type, bubbles, cancelable);
    }
  }
}
