package {
  [NativeHooks(call_handler="number::call_handler", custom_constructor="number::construct")]
  public final class Number {
    public static const NaN:Number = 0 / 0;
    public static const MAX_VALUE:Number = 1.79769313486231e+308;
    public static const MIN_VALUE:Number = 4.9406564584124654e-324;

    public function Number(value:* = 0) {}

    // The same functions serve Math.
    [Native("math::abs")] [FastCall]
    public static native function abs(x:Number):Number;
    [Native("math::floor")] [FastCall]
    public static native function floor(x:Number):Number;
    [Native("math::max")] [FastCall]
    public static native function max(x:Number = -Infinity, y:Number = -Infinity, ...rest):Number;

    AS3 native function toString(radix:* = 10):String;
    AS3 native function toFixed(digits:* = 0):String;
    AS3 native function valueOf():Number;
  }
}
