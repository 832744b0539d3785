package {
  [NativeHooks(instance_allocator="date::allocate", call_handler="date::call_handler")]
  public final dynamic class Date {
    public function Date(year:* = null, month:* = null, date:* = null, hours:* = null, minutes:* = null,
                         seconds:* = null, ms:* = null) {
      _init(arguments);
    }
    private native function _init(args:Array):void;

    public static native function parse(s:*):Number;
    public native function getTime():Number;
    public native function get fullYear():Number;
    public native function set fullYear(value:Number):void;
    public function valueOf():Number { return getTime(); }
  }
}
