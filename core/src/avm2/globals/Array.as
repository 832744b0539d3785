package {
  [NativeHooks(instance_allocator="array::allocate", call_handler="object::call_handler")]
  public dynamic class Array {
    public static const CASEINSENSITIVE:uint = 1;
    public static const DESCENDING:uint = 2;
    public static const UNIQUESORT:uint = 4;
    public static const RETURNINDEXEDARRAY:uint = 8;
    public static const NUMERIC:uint = 16;

    public function Array(...args) { _init(args); }
    private native function _init(args:Array):void;

    public native function get length():uint;
    public native function set length(value:uint):void;
    public native function push(...args):uint;
    public native function pop():*;
    public native function join(sep:* = null):String;
  }
}
