package {
  [NativeHooks(call_handler="uint::call_handler", custom_constructor="uint::construct")]
  public final class uint {
    public static const length:int = 1;
    public static const MIN_VALUE:uint = 0;
    public static const MAX_VALUE:uint = 4294967295;
    public function uint(value:* = 0) {}
    // Calls on numbers go through Number; these serve declarations.
    [Native("number::to_string")]
    AS3 native function toString(radix:* = 10):String;
    [Native("number::value_of")]
    AS3 native function valueOf():uint;
  }
}
