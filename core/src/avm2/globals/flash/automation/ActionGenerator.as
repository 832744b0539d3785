package flash.automation {
  import __kestrune__.stub_method;

  public class ActionGenerator {
    public function ActionGenerator() {
    }
    public function generateAction(action:flash.automation.AutomationAction):void {
      stub_method("flash.automation.ActionGenerator", "generateAction");
    }
    public function generateActions(a:Array):void {
      stub_method("flash.automation.ActionGenerator", "generateActions");
    }
  }
}
