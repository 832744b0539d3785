package flash.events {
  // Its members come with the natives of its package.
  public class ContextMenuEvent extends Event {
    public function ContextMenuEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false) {
      super(type, bubbles, cancelable);
    }
  }
}
