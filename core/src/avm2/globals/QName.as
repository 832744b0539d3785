package {
  [NativeHooks(call_handler="q_name::call_handler", custom_constructor="q_name::construct")]
  public final class QName {
    public function QName(namespace:* = null, name:* = null) {}
    [FastCall]
    public native function get localName():String;
    [FastCall]
    public native function get uri():*;
    [FastCall]
    public native function toString():String;
  }
}
