package flash.display {
  import __kestrune__.stub_method;

  // An AVM1 movie loaded into an AVM3 one. The two script machines do not
  // call each other here.
  [NativeHooks(instance_allocator="class_::refuse_instantiation")]
  public class AVM1Movie extends DisplayObject {
    public function addCallback(functionName:String, closure:Function):void {
      stub_method("flash.display.AVM1Movie", "addCallback");
    }
    public function call(functionName:String, ... rest):* {
      stub_method("flash.display.AVM1Movie", "call");
      return undefined;
    }
  }
}
