package flash.events {
  // Its members come with the natives of its package.
  public class NetStatusEvent extends Event {
    public function NetStatusEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false) {
      super(type, bubbles, cancelable);
    }
  }
}
