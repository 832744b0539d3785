package {
  [NativeHooks(call_handler="int_::call_handler", custom_constructor="int_::construct")]
  public final class int {
    public static const length:int = 1;
    public static const MIN_VALUE:int = -2147483648;
    public static const MAX_VALUE:int = 2147483647;
    public function int(value:* = 0) {}
    // Calls on numbers go through Number; these serve declarations and
    // behave as Number's methods.
    [Native("number::to_exponential")]
    AS3 native function toExponential(p:* = 0):String;
    [Native("number::to_fixed")]
    AS3 native function toFixed(p:* = 0):String;
    [Native("number::to_precision")]
    AS3 native function toPrecision(p:* = 0):String;
    [Native("number::to_string")]
    AS3 native function toString(radix:* = 10):String;
    [Native("number::value_of")]
    AS3 native function valueOf():int;

    // The prototype's functions work on the receiver as a Number. A function
    // literal in the class body cannot name int: the compiler reads the
    // class's own name there as local 0, which inside the literal is its
    // receiver. They reach the class as `cls`.
    (function(cls:Class):void {
      var proto:* = cls.prototype;
      proto.public::toExponential = function(p:* = undefined):String { return Number(this).AS3::toExponential(p); };
      proto.public::toFixed = function(p:* = undefined):String { return Number(this).AS3::toFixed(p); };
      proto.public::toPrecision = function(p:* = undefined):String {
        if (p === undefined) return Number(this).AS3::toString();
        return Number(this).AS3::toPrecision(p);
      };
      proto.public::toString = proto.public::toLocaleString = function(radix:* = 10):String {
        if (this === proto) return "0";
        if (!(this is cls)) Error.throwError(TypeError, 1004, "int.prototype.toString");
        return Number(this).AS3::toString(radix);
      };
      proto.public::valueOf = function():* {
        if (this === proto) return 0;
        if (!(this is cls)) Error.throwError(TypeError, 1004, "int.prototype.valueOf");
        return this;
      };
    })(int);
    int.prototype.setPropertyIsEnumerable("toExponential", false);
    int.prototype.setPropertyIsEnumerable("toFixed", false);
    int.prototype.setPropertyIsEnumerable("toPrecision", false);
    int.prototype.setPropertyIsEnumerable("toString", false);
    int.prototype.setPropertyIsEnumerable("toLocaleString", false);
    int.prototype.setPropertyIsEnumerable("valueOf", false);
  }
}
