package flash.events {
  // Its members come with the natives of its package.
  public class TextEvent extends Event {
    public function TextEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false) {
      super(type, bubbles, cancelable);
    }
  }
}
