package {
  [NativeHooks(call_handler="boolean::call_handler", custom_constructor="boolean::construct")]
  public final class Boolean {
    public static const length:int = 1;

    public function Boolean(value:* = undefined) { super(); }

    AS3 function toString():String { return this ? "true" : "false"; }
    AS3 function valueOf():Boolean { return this; }

    // The prototype's functions. A function literal in the class body cannot
    // name Boolean: the compiler reads the class's own name there as local 0,
    // which inside the literal is its receiver. They reach the class as `cls`.
    (function(cls:Class):void {
      var proto:* = cls.prototype;
      proto.public::toString = function():String {
        if (this === proto) return "false";
        if (!(this is cls)) Error.throwError(TypeError, 1004, "Boolean.prototype.toString");
        var b:Boolean = this;
        return b.AS3::toString();
      };
      proto.public::valueOf = function():* {
        if (this === proto) return false;
        if (!(this is cls)) Error.throwError(TypeError, 1004, "Boolean.prototype.valueOf");
        return this;
      };
    })(Boolean);
    Boolean.prototype.setPropertyIsEnumerable("toString", false);
    Boolean.prototype.setPropertyIsEnumerable("valueOf", false);
  }
}
