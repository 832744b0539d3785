package {
  [NativeHooks(call_handler="number::call_handler", custom_constructor="number::construct")]
  public final class Number {
    public static const length:int = 1;
    public static const NaN:Number = 0 / 0;
    public static const NEGATIVE_INFINITY:Number = -1 / 0;
    public static const POSITIVE_INFINITY:Number = 1 / 0;
    public static const MAX_VALUE:Number = 1.7976931348623157e+308;
    public static const MIN_VALUE:Number = 2.2250738585072014e-308;
    public static const E:Number = 2.718281828459045;
    public static const LN10:Number = 2.302585092994046;
    public static const LN2:Number = 0.6931471805599453;
    public static const LOG10E:Number = 0.4342944819032518;
    public static const LOG2E:Number = 1.4426950408889634;
    public static const PI:Number = 3.141592653589793;
    public static const SQRT1_2:Number = 0.7071067811865476;
    public static const SQRT2:Number = 1.4142135623730951;

    public function Number(value:* = 0) {}

    // The same functions serve Math.
    [Native("math::abs")] [FastCall] public static native function abs(x:Number):Number;
    [Native("math::acos")] [FastCall] public static native function acos(x:Number):Number;
    [Native("math::asin")] [FastCall] public static native function asin(x:Number):Number;
    [Native("math::atan")] [FastCall] public static native function atan(x:Number):Number;
    [Native("math::ceil")] [FastCall] public static native function ceil(x:Number):Number;
    [Native("math::cos")] [FastCall] public static native function cos(x:Number):Number;
    [Native("math::exp")] [FastCall] public static native function exp(x:Number):Number;
    [Native("math::floor")] [FastCall] public static native function floor(x:Number):Number;
    [Native("math::log")] [FastCall] public static native function log(x:Number):Number;
    [Native("math::round")] [FastCall] public static native function round(x:Number):Number;
    [Native("math::sin")] [FastCall] public static native function sin(x:Number):Number;
    [Native("math::sqrt")] [FastCall] public static native function sqrt(x:Number):Number;
    [Native("math::tan")] [FastCall] public static native function tan(x:Number):Number;
    [Native("math::atan2")] [FastCall] public static native function atan2(y:Number, x:Number):Number;
    [Native("math::pow")] [FastCall] public static native function pow(x:Number, y:Number):Number;
    [Native("math::max")] [FastCall]
    public static native function max(x:Number = -Infinity, y:Number = -Infinity, ...rest):Number;
    [Native("math::min")] [FastCall]
    public static native function min(x:Number = Infinity, y:Number = Infinity, ...rest):Number;
    [Native("math::random")] [FastCall] public static native function random():Number;

    // Modes: 0 exponential, 1 fixed, 2 precision.
    private static native function _convert(n:Number, digits:int, mode:int):String;

    AS3 function toExponential(p:* = 0):String { return _convert(Number(this), int(p), 0); }
    AS3 function toFixed(p:* = 0):String { return _convert(Number(this), int(p), 1); }
    AS3 function toPrecision(p:* = 0):String { return _convert(Number(this), int(p), 2); }
    AS3 native function toString(radix:* = 10):String;
    AS3 native function valueOf():Number;

    // The prototype's functions. A function literal in the class body cannot
    // name Number: the compiler reads the class's own name there as local 0,
    // which inside the literal is its receiver. They reach the class as `cls`.
    (function(cls:Class):void {
      var proto:* = cls.prototype;
      proto.public::toExponential = function(p:* = undefined):String { return cls(this).AS3::toExponential(p); };
      proto.public::toFixed = function(p:* = undefined):String { return cls(this).AS3::toFixed(p); };
      proto.public::toPrecision = function(p:* = undefined):String {
        if (p === undefined) return cls(this).AS3::toString();
        return cls(this).AS3::toPrecision(p);
      };
      proto.public::toString = proto.public::toLocaleString = function(radix:* = 10):String {
        if (this === proto) return "0";
        if (!(this is cls)) Error.throwError(TypeError, 1004, "Number.prototype.toString");
        return cls(this).AS3::toString(radix);
      };
      proto.public::valueOf = function():* {
        if (this === proto) return 0;
        if (!(this is cls)) Error.throwError(TypeError, 1004, "Number.prototype.valueOf");
        return this;
      };
    })(Number);
    Number.prototype.setPropertyIsEnumerable("toExponential", false);
    Number.prototype.setPropertyIsEnumerable("toFixed", false);
    Number.prototype.setPropertyIsEnumerable("toPrecision", false);
    Number.prototype.setPropertyIsEnumerable("toString", false);
    Number.prototype.setPropertyIsEnumerable("toLocaleString", false);
    Number.prototype.setPropertyIsEnumerable("valueOf", false);
  }
}
