package flash.events {
  // Its members come with the natives of its package.
  public class IOErrorEvent extends ErrorEvent {
    public function IOErrorEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false) {
      super(type, bubbles, cancelable);
    }
  }
}
