package __AS3__.vec {
  [NativeHooks(instance_allocator="vector::allocate", call_handler="vector::call_handler")]
  // Internal to the package: the compiler and the engine reach it by this name.
  final dynamic class Vector$int {
    public function Vector$int(length:uint = 0, fixed:Boolean = false) {}

    [FastCall]
    public native function get length():uint;
    public native function set length(value:uint):void;
    public native function get fixed():Boolean;
    public native function set fixed(value:Boolean):void;
    public native function push(...args):uint;
    public native function pop():int;
  }
}
