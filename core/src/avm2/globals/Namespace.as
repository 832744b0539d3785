package {
  [NativeHooks(call_handler="object::call_handler", custom_constructor="namespace_::construct")]
  public final class Namespace {
    public function Namespace(prefix:* = null, uri:* = null) {}
    [FastCall]
    public native function get prefix():*;
    [FastCall]
    public native function get uri():String;
  }
}
