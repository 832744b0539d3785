package flash.system {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_setter;
  import __kestrune__.stub_method;

  [NativeHooks(instance_allocator="class_::refuse_instantiation")]
  public final class Security {
    public static const REMOTE:String = "remote";
    public static const LOCAL_WITH_FILE:String = "localWithFile";
    public static const LOCAL_WITH_NETWORK:String = "localWithNetwork";
    public static const LOCAL_TRUSTED:String = "localTrusted";
    public static const APPLICATION:String = "application";

    public static native function get pageDomain():String;
    public static native function get sandboxType():String;

    public static function allowDomain(... domains):void {
      stub_method("flash.system.Security", "allowDomain");
    }
    public static function allowInsecureDomain(... domains):void {
      stub_method("flash.system.Security", "allowInsecureDomain");
    }
    public static function loadPolicyFile(url:String):void {
      stub_method("flash.system.Security", "loadPolicyFile");
    }
    public static function showSettings(panel:String = "default"):void {
      stub_method("flash.system.Security", "showSettings");
    }

    public static function get disableAVM1Loading():Boolean {
      stub_getter("flash.system.Security", "disableAVM1Loading");
      return false;
    }
    public static function set disableAVM1Loading(value:Boolean):void {
      stub_setter("flash.system.Security", "disableAVM1Loading");
    }
    public static function get exactSettings():Boolean {
      stub_getter("flash.system.Security", "exactSettings");
      return false;
    }
    public static function set exactSettings(value:Boolean):void {
      stub_setter("flash.system.Security", "exactSettings");
    }
  }
}
