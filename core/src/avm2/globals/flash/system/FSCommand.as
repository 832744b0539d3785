package flash.system {
  import __kestrune__.stub_method;

  public class FSCommand {
    public static function _fscommand(command:String, args:String):void {
      stub_method("flash.system.FSCommand", "_fscommand");
    }
  }
}
