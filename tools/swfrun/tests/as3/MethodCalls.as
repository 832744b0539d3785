package {
  import flash.display.Sprite;

  // Calls of known methods whose arguments are copied into the callee's
  // registers as they are when they already have the parameters' types, and
  // coerced, defaulted or collected otherwise; errors thrown several calls
  // deep reach the handler that covers the call.
  public class MethodCalls extends Sprite {
    public function MethodCalls() {
      const calls:Calls = new Calls();
      var any:*;
      // [argument, what it is] for each typed parameter.
      const cases:Array = [[7, "int"], [7.9, "fraction"], ["12", "numeric text"], [true, "true"],
                           [null, "null"], [undefined, "undefined"]];
      for each (var c:Array in cases) {
        any = c[0];
        trace(c[1], "int", calls.asInt(any), "uint", calls.asUint(any), "Number", calls.asNumber(any),
              "Boolean", calls.asBoolean(any), "String", calls.asString(any), "any", calls.asAny(any));
      }
      const sub:Sub = new Sub("sub");
      const base:Base = new Base("base");
      trace("class", calls.asBase(base), calls.asBase(sub), calls.asBase(null));
      any = new Other();
      try {
        calls.asBase(any);
      } catch (e:TypeError) {
        trace("class mismatch", e.errorID);
      }
      // An overriding method runs for a receiver typed by its base class.
      trace("override", base.describe(2), Base(sub).describe(3));
      // An inherited method runs for an instance of the subclass.
      trace("inherited", base.tagged(4), sub.tagged(5));
      trace("defaults", calls.withDefault(1), calls.withDefault(1, 2));
      trace("rest", calls.withRest(1), calls.withRest(1, "a", "b"));
      trace("arguments", calls.withArguments(4, 5));
      // A method taken out as a function keeps its receiver, and calls of it
      // through the object afterwards still reach it.
      const taken:Function = calls.asInt;
      trace("taken", taken(5.5), calls.asInt(6.5));
      trace("deep", calls.sum(200), calls.fib(15));
      for (var depth:int = 0; depth < 3; ++depth) {
        try {
          calls.throwAt(depth);
        } catch (e:Error) {
          trace("caught", e.message);
        }
      }
      trace("inner handler", calls.catchInside(2), calls.catchInside(-1));
      // The calls running when an error is made are in its stack trace.
      try {
        calls.throwAt(2);
      } catch (e:Error) {
        trace(e.getStackTrace());
      }
      // Calls without end are refused with a stack overflow the caller
      // catches; every call is given back, so a second descent goes deep
      // too. (How deep depends on the build's native frames.)
      const first:int = calls.descend();
      trace("overflow", first > 100, calls.descend() > 100);
    }
  }
}

class Base {
  public var label:String;
  public function Base(label:String) { this.label = label; }
  public function describe(n:int):String { return label + " base " + n; }
  public function tagged(n:int):String { return label + "#" + n; }
}

class Sub extends Base {
  public function Sub(label:String) { super(label); }
  override public function describe(n:int):String { return label + " sub " + (n * 10); }
}

class Other {}

class Calls {
  public function asInt(n:int):int { return n; }
  public function asUint(n:uint):uint { return n; }
  public function asNumber(n:Number):Number { return n; }
  public function asBoolean(b:Boolean):Boolean { return b; }
  public function asString(s:String):String { return s == null ? "(null)" : "<" + s + ">"; }
  public function asAny(v:*):String { return typeof v; }
  public function asBase(b:Base):String { return b == null ? "(null)" : b.label; }
  public function withDefault(a:int, b:int = 40):int { return a + b; }
  public function withRest(a:int, ...rest):String { return a + ":" + rest.length + ":" + rest.join(""); }
  public function withArguments(a:int, b:int):String { return arguments.length + " " + (arguments[0] + arguments[1]); }
  public function sum(n:int):int { return n == 0 ? 0 : n + sum(n - 1); }
  public function fib(n:int):int { return n < 2 ? n : fib(n - 1) + fib(n - 2); }
  public function throwAt(depth:int):int {
    if (depth == 0) throw new Error("from the innermost call");
    return throwAt(depth - 1) + 1;
  }
  public var reached:int = 0;
  public function descend():int {
    reached = 0;
    try {
      dive();
    } catch (e:Error) {
      return e.errorID == 1023 ? reached : -e.errorID;
    }
    return -1;
  }
  public function dive():void {
    ++reached;
    dive();
  }
  public function catchInside(depth:int):String {
    var before:int = depth * 2;
    try {
      if (depth < 0) return "no throw " + before;
      throwAt(depth);
    } catch (e:Error) {
      return "caught here " + before + " " + e.message;
    }
    return "unreached";
  }
}
