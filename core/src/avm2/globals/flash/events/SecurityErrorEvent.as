package flash.events {
  // Its members come with the natives of its package.
  public class SecurityErrorEvent extends ErrorEvent {
    public function SecurityErrorEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false) {
      super(type, bubbles, cancelable);
    }
  }
}
