package flash.automation {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_setter;

  public class MouseAutomationAction extends flash.automation.AutomationAction {
    public function MouseAutomationAction(type:String, stageX:Number = 0, stageY:Number = 0, delta:int = 0) {
      super();
    }
    public static const MIDDLE_MOUSE_DOWN:String = "middleMouseDown";
    public static const MIDDLE_MOUSE_UP:String = "middleMouseUp";
    public static const MOUSE_DOWN:String = "mouseDown";
    public static const MOUSE_MOVE:String = "mouseMove";
    public static const MOUSE_UP:String = "mouseUp";
    public static const MOUSE_WHEEL:String = "mouseWheel";
    public static const RIGHT_MOUSE_DOWN:String = "rightMouseDown";
    public static const RIGHT_MOUSE_UP:String = "rightMouseUp";
    public function get delta():int {
      stub_getter("flash.automation.MouseAutomationAction", "delta");
      return 0;
    }
    public function set delta(value:int):void {
      stub_setter("flash.automation.MouseAutomationAction", "delta");
    }
    public function get stageX():Number {
      stub_getter("flash.automation.MouseAutomationAction", "stageX");
      return 0;
    }
    public function set stageX(value:Number):void {
      stub_setter("flash.automation.MouseAutomationAction", "stageX");
    }
    public function get stageY():Number {
      stub_getter("flash.automation.MouseAutomationAction", "stageY");
      return 0;
    }
    public function set stageY(value:Number):void {
      stub_setter("flash.automation.MouseAutomationAction", "stageY");
    }
  }
}
