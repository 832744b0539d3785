package {
  [NativeHooks(call_handler="boolean::call_handler", custom_constructor="boolean::construct")]
  public final class Boolean {
    public static const length:int = 1;

    public function Boolean(value:* = undefined) { super(); }

    AS3 function toString():String { return this ? "true" : "false"; }
    AS3 function valueOf():Boolean { return this; }

    Boolean.prototype.public::toString = function():String {
      if (this === Boolean.prototype) return "false";
      if (!(this is Boolean)) Error.throwError(TypeError, 1004, "Boolean.prototype.toString");
      var b:Boolean = this;
      return b.AS3::toString();
    };
    Boolean.prototype.public::valueOf = function():* {
      if (this === Boolean.prototype) return false;
      if (!(this is Boolean)) Error.throwError(TypeError, 1004, "Boolean.prototype.valueOf");
      return this;
    };
    Boolean.prototype.setPropertyIsEnumerable("toString", false);
    Boolean.prototype.setPropertyIsEnumerable("valueOf", false);
  }
}
