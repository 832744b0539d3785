package {
  [NativeHooks(call_handler="object::call_handler", custom_constructor="function::construct")]
  public final dynamic class Function {
    public static const length:int = 1;

    [FastCall]
    public native function get prototype():*;
    [FastCall]
    public native function set prototype(value:*):void;
    public native function get length():int;

    AS3 native function apply(thisArg:* = undefined, argArray:* = undefined):*;
    AS3 native function call(thisArg:* = undefined, ...args):*;

    // Records the Function class object and gives it its prototype, itself a function.
    private static native function _initFunctionClass():void;
    private static function createDummyFunction():Function { return function():* {}; }

    _initFunctionClass();
    Object.init();
    Function.prototype.public::apply = function(thisArg:* = undefined, argArray:* = undefined):* {
      var f:Function = this;
      return f.AS3::apply(thisArg, argArray);
    };
    Function.prototype.public::call = function(thisArg:* = undefined, ...args):* {
      var f:Function = this;
      return f.AS3::apply(thisArg, args);
    };
    Function.prototype.public::toString = Function.prototype.public::toLocaleString = function():String { return "function Function() {}"; };
    Function.prototype.setPropertyIsEnumerable("apply", false);
    Function.prototype.setPropertyIsEnumerable("call", false);
    Function.prototype.setPropertyIsEnumerable("toString", false);
    Function.prototype.setPropertyIsEnumerable("toLocaleString", false);
  }
}
