package flash.concurrent {
  import __kestrune__.stub_method;

  public final class Mutex {
    public function Mutex() {
    }
    public static function get isSupported():Boolean {
      return false;
    }
    public function lock():void {
      stub_method("flash.concurrent.Mutex", "lock");
    }
    public function tryLock():Boolean {
      stub_method("flash.concurrent.Mutex", "tryLock");
      return false;
    }
    public function unlock():void {
      stub_method("flash.concurrent.Mutex", "unlock");
    }
  }
}
