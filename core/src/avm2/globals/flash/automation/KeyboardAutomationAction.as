package flash.automation {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_setter;

  public class KeyboardAutomationAction extends flash.automation.AutomationAction {
    public function KeyboardAutomationAction(type:String, keyCode:uint = 0) {
      super();
    }
    public static const KEY_DOWN:String = "keyDown";
    public static const KEY_UP:String = "keyUp";
    public function get keyCode():uint {
      stub_getter("flash.automation.KeyboardAutomationAction", "keyCode");
      return 0;
    }
    public function set keyCode(value:uint):void {
      stub_setter("flash.automation.KeyboardAutomationAction", "keyCode");
    }
  }
}
