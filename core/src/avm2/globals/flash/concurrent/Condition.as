package flash.concurrent {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_method;

  public final class Condition {
    public function Condition(mutex:flash.concurrent.Mutex) {
    }
    public function get mutex():flash.concurrent.Mutex {
      stub_getter("flash.concurrent.Condition", "mutex");
      return null;
    }
    public static function get isSupported():Boolean {
      return false;
    }
    public function notify():void {
      stub_method("flash.concurrent.Condition", "notify");
    }
    public function notifyAll():void {
      stub_method("flash.concurrent.Condition", "notifyAll");
    }
    public function wait(timeout:Number = -1):Boolean {
      stub_method("flash.concurrent.Condition", "wait");
      return false;
    }
  }
}
