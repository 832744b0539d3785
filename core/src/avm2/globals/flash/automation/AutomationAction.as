package flash.automation {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_setter;

  public class AutomationAction {
    public function AutomationAction() {
    }
    public function get type():String {
      stub_getter("flash.automation.AutomationAction", "type");
      return "";
    }
    public function set type(value:String):void {
      stub_setter("flash.automation.AutomationAction", "type");
    }
  }
}
