package {
  [NativeHooks(call_handler="boolean::call_handler", custom_constructor="boolean::construct")]
  public final class Boolean {
    public function Boolean(value:* = false) {}
    public native function toString():String;
    public native function valueOf():Boolean;
  }
}
