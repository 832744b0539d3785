package {
  [NativeHooks(call_handler="int_::call_handler", custom_constructor="int_::construct")]
  public final class int {
    public static const MIN_VALUE:int = -2147483648;
    public static const MAX_VALUE:int = 2147483647;
    public function int(value:* = 0) {}
    AS3 native function toString(radix:* = 10):String;
    AS3 native function valueOf():int;
  }
}
