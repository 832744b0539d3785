package {
  [NativeHooks(call_handler="int_::call_handler", custom_constructor="int_::construct")]
  public final class int {
    public static const length:int = 1;
    public static const MIN_VALUE:int = -2147483648;
    public static const MAX_VALUE:int = 2147483647;
    public function int(value:* = 0) {}
    // Calls on numbers go through Number; these serve declarations.
    [Native("number::to_string")]
    AS3 native function toString(radix:* = 10):String;
    [Native("number::value_of")]
    AS3 native function valueOf():int;
  }
}
