package {
  // The root of every class. Class 0 of the library: the engine bootstraps it
  // by hand together with Class.
  [NativeHooks(call_handler="object::call_handler", custom_constructor="object::construct")]
  public dynamic class Object {
    private static var _isPrototypeInitialized:Boolean = false;
    public static const length:int = 1;

    public function Object() {}

    AS3 native function isPrototypeOf(v:* = undefined):Boolean;
    AS3 native function hasOwnProperty(name:* = undefined):Boolean;
    AS3 native function propertyIsEnumerable(name:* = undefined):Boolean;

    // The string form of any value ("[object Foo]", "[class Foo]").
    [FastCall]
    private static native function _toString(o:*):String;
    private static native function _setPropertyIsEnumerable(o:*, name:String, enumerable:Boolean):void;

    // Fills Object.prototype once (Function's class initialiser calls it).
    internal static function init():* {
      if (_isPrototypeInitialized) return;
      _isPrototypeInitialized = true;
      var p = Object.prototype;
      p.public::isPrototypeOf = function(v:* = undefined):Boolean { return this.AS3::isPrototypeOf(v); };
      p.public::hasOwnProperty = function(v:* = undefined):Boolean { return this.AS3::hasOwnProperty(v); };
      p.public::propertyIsEnumerable = function(v:* = undefined):Boolean { return this.AS3::propertyIsEnumerable(v); };
      p.public::setPropertyIsEnumerable = function(name:String, enumerable:Boolean):void {
        _setPropertyIsEnumerable(this, name, enumerable);
      };
      p.public::toString = p.public::toLocaleString = function():String { return _toString(this); };
      p.public::valueOf = function():* { return this; };
      for each (var name:String in ["isPrototypeOf", "hasOwnProperty", "propertyIsEnumerable",
                                    "setPropertyIsEnumerable", "toString", "toLocaleString", "valueOf"]) {
        p.public::setPropertyIsEnumerable(name, false);
      }
    }
  }
}
