package {
  [NativeHooks(call_handler="object::call_handler", custom_constructor="function::construct")]
  public dynamic class Function {
    // Records the Function class object while the top-level script starts.
    private static native function _initFunctionClass():void;
    _initFunctionClass();

    [FastCall]
    public native function get prototype():*;
    [FastCall]
    public native function set prototype(value:*):void;
    public native function get length():int;

    public native function apply(thisArg:* = null, argArray:* = null):*;
    public native function call(thisArg:* = null, ...args):*;
  }
}
