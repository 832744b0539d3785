package flash.automation {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_setter;

  public class Configuration {
    public static function get deviceConfiguration():String {
      stub_getter("flash.automation.Configuration", "deviceConfiguration");
      return "";
    }
    public static function set deviceConfiguration(value:String):void {
      stub_setter("flash.automation.Configuration", "deviceConfiguration");
    }
    public static function get testAutomationConfiguration():String {
      stub_getter("flash.automation.Configuration", "testAutomationConfiguration");
      return "";
    }
  }
}
