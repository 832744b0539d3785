package {
  [NativeHooks(call_handler="uint::call_handler", custom_constructor="uint::construct")]
  public final class uint {
    public static const MIN_VALUE:uint = 0;
    public static const MAX_VALUE:uint = 4294967295;
    public function uint(value:* = 0) {}
    AS3 native function toString(radix:* = 10):String;
    AS3 native function valueOf():uint;
  }
}
