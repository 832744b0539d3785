package flash.printing {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_method;
  import flash.display.Sprite;
  import flash.events.EventDispatcher;
  import flash.geom.Rectangle;

  public class PrintJob extends flash.events.EventDispatcher {
    public function PrintJob() {
      super();
    }
    public function get orientation():String {
      stub_getter("flash.printing.PrintJob", "orientation");
      return "";
    }
    public function get pageHeight():int {
      stub_getter("flash.printing.PrintJob", "pageHeight");
      return 0;
    }
    public function get pageWidth():int {
      stub_getter("flash.printing.PrintJob", "pageWidth");
      return 0;
    }
    public function get paperHeight():int {
      stub_getter("flash.printing.PrintJob", "paperHeight");
      return 0;
    }
    public function get paperWidth():int {
      stub_getter("flash.printing.PrintJob", "paperWidth");
      return 0;
    }
    public static function get isSupported():Boolean {
      return false;
    }
    public function addPage(sprite:flash.display.Sprite, printArea:flash.geom.Rectangle = null, options:flash.printing.PrintJobOptions = null, frameNum:int = 0):void {
      stub_method("flash.printing.PrintJob", "addPage");
    }
    public function send():void {
      stub_method("flash.printing.PrintJob", "send");
    }
    public function start():Boolean {
      stub_method("flash.printing.PrintJob", "start");
      return false;
    }
  }
}
