package {
  // The root of every class. Class 0 of the library: the engine bootstraps it
  // by hand together with Class.
  [NativeHooks(call_handler="object::call_handler", custom_constructor="object::construct")]
  public dynamic class Object {
    public function Object() {}

    // The string form of any value ("[object Foo]", "[class Foo]").
    [FastCall]
    private static native function _toString(value:*):String;

    public native function hasOwnProperty(name:* = null):Boolean;
    public native function isPrototypeOf(value:* = null):Boolean;
    public native function propertyIsEnumerable(name:* = null):Boolean;
    public native function setPropertyIsEnumerable(name:String, isEnum:Boolean = true):void;

    // toString and valueOf live on the prototype, so that every class may
    // declare its own without overriding.
    Object["prototype"].toString = function():String { return _toString(this); };
    Object["prototype"].valueOf = function():* { return this; };
  }
}
