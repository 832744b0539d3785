package flash.sampler {
  import __kestrune__.stub_method;

  public final class StackFrame {
    public function toString():String {
      stub_method("flash.sampler.StackFrame", "toString");
      return "";
    }
  }
}
