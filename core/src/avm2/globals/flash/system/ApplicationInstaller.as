package flash.system {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_method;
  import flash.events.EventDispatcher;
  import flash.utils.ByteArray;

  public final class ApplicationInstaller extends flash.events.EventDispatcher {
    public function ApplicationInstaller() {
      super();
    }
    public function get isInstalled():Boolean {
      stub_getter("flash.system.ApplicationInstaller", "isInstalled");
      return false;
    }
    public function install(mode:String = null):void {
      stub_method("flash.system.ApplicationInstaller", "install");
    }
    public static function iconDigest(icon:flash.utils.ByteArray):String {
      stub_method("flash.system.ApplicationInstaller", "iconDigest");
      return "";
    }
    public static function stringsDigest(strings:XML):String {
      stub_method("flash.system.ApplicationInstaller", "stringsDigest");
      return "";
    }
  }
}
