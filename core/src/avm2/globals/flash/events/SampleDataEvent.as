package flash.events {
  // Its members come with the natives of its package.
  public class SampleDataEvent extends Event {
    public function SampleDataEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false) {
      super(type, bubbles, cancelable);
    }
  }
}
