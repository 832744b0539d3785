package flash.net {
  import __kestrune__.stub_method;

  public class DynamicPropertyOutput implements flash.net.IDynamicPropertyOutput {
    public function DynamicPropertyOutput() {
    }
    public function writeDynamicProperty(name:String, value:*):void {
      stub_method("flash.net.DynamicPropertyOutput", "writeDynamicProperty");
    }
  }
}
