package flash.desktop {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_method;

  public class Clipboard {
    public function get formats():Array {
      stub_getter("flash.desktop.Clipboard", "formats");
      return [];
    }
    public static function get generalClipboard():flash.desktop.Clipboard {
      stub_getter("flash.desktop.Clipboard", "generalClipboard");
      return null;
    }
    public function clear():void {
      stub_method("flash.desktop.Clipboard", "clear");
    }
    public function clearData(format:String):void {
      stub_method("flash.desktop.Clipboard", "clearData");
    }
    public function getData(format:String, transferMode:String = null):Object {
      stub_method("flash.desktop.Clipboard", "getData");
      return null;
    }
    public function hasFormat(format:String):Boolean {
      stub_method("flash.desktop.Clipboard", "hasFormat");
      return false;
    }
    public function setData(format:String, data:Object, serializable:Boolean = true):Boolean {
      stub_method("flash.desktop.Clipboard", "setData");
      return false;
    }
    public function setDataHandler(format:String, handler:Object, serializable:Boolean = true):Boolean {
      stub_method("flash.desktop.Clipboard", "setDataHandler");
      return false;
    }
  }
}
