package flash.events {
  // Its members come with the natives of its package.
  public class MouseEvent extends Event {
    public function MouseEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false) {
      super(type, bubbles, cancelable);
    }
  }
}
