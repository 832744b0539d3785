package {
  import flash.display.Sprite;

  // Math, and Number's conversions and formatting.
  public class Numbers extends Sprite {
    private function sign(n:Number):String { return n == 0 ? (1 / n > 0 ? "+0" : "-0") : String(n); }
    private function fails(f:Function):String {
      try {
        return f();
      } catch (e:Error) {
        return "#" + e.errorID;
      }
      return "";
    }

    public function Numbers() {
      trace("abs", sign(Math.abs(-0)), Math.abs(-Infinity), Number.abs(-3));
      trace("round", sign(Math.round(-0.5)), Math.round(-1.5), Math.round(0.49999999999999994), Math.round(2.5), Math.round(NaN));
      trace("pow", Math.pow(1, Infinity), Math.pow(-1, -Infinity), Math.pow(2, NaN), Math.pow(NaN, 0), sign(Math.pow(-Infinity, -2)),
            sign(Math.pow(-Infinity, -3)), Math.pow(2, 10));
      var called:Boolean = false;
      var later:Object = {valueOf: function():Number { called = true; throw new Error("valueOf"); }};
      trace("max", Math.max(), Math.min(), Math.max(1, NaN, later), called, sign(Math.max(-0, 0)), sign(Math.max(0, -0)),
            sign(Math.min(0, -0)), Math.max(1, 5, 3), Math.min(4, 3, "2"));
      var r:Number = Math.random();
      trace("random", r >= 0 && r < 1, Math.random() != r, r * 2147483648);
      trace("trig", Math.floor(-1.5), Math.ceil(-1.5), Math.sqrt(16), Math.atan2(0, -1) == Math.PI, Math.E, Math.SQRT2, Math.LN2);
      try {
        var F:Object = Math;
        F();
      } catch (e:TypeError) {
        trace(e.errorID, e.message);
      }
      try {
        var M:Class = Math;
        new M();
      } catch (e:TypeError) {
        trace(e.errorID, e.message);
      }
      trace("constants", Number.MAX_VALUE, Number.MIN_VALUE, Number.MAX_VALUE == 1.7976931348623157e+308, int.MAX_VALUE, int.MIN_VALUE, uint.MAX_VALUE);
      var N:Class = Number, I:Class = int, U:Class = uint;
      trace("calls", N(), Number("abc"), int(3.7), int(-1.5), int(4294967296 + 5), uint(-1), uint(5), new Number("7"), I(), U());
      var u:* = uint(-1);
      var five:* = uint(5);
      trace("kinds", u is int, u is uint, five is int);
      trace("toFixed", fails(function():* { return (1).toFixed(21); }), (1.5).toFixed(20), fails(function():* { return NaN.toFixed(25); }),
            (-0).toFixed(2), (1e21).toFixed(2), (1.005).toFixed(2), (123.456).toFixed(0), NaN.toFixed(2), (-1.5).toFixed(1));
      trace("toExponential", (0).toExponential(0), (0).toExponential(3), (1.5).toExponential(1), (12345).toExponential(2),
            (0.00015).toExponential(1), (-5e-7).toExponential(0), fails(function():* { return (1).toExponential(21); }), Infinity.toExponential(2));
      trace("toPrecision", (123.456).toPrecision(4), (-123.456).toPrecision(4), (123.456).toPrecision(2), (0).toPrecision(1),
            (0).toPrecision(2), (1.5).toPrecision(5), fails(function():* { return (1).toPrecision(0); }),
            fails(function():* { return (1).toPrecision(22); }), (1).toPrecision(21), (1e-7).toPrecision(3));
      trace("tiny precision", (1e-300).toPrecision(3), (5e-324).toPrecision(2), (-1e-300).toPrecision(2));
      trace("radix", (255).toString(16), (-255).toString(16), (10.5).toString(2), (0.75).toString(2), (-0).toString(2),
            (-0).toString(10), NaN.toString(2), fails(function():* { return (1).toString(1); }), fails(function():* { return (1).toString(37); }));
      try {
        (5).toString(37);
      } catch (e:RangeError) {
        trace(e.message);
      }
      var i:int = 7;
      trace("valueOf", i.valueOf() is int, (7.5).valueOf());
    }
  }
}
