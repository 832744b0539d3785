package {
  [NativeHooks(instance_allocator="xml_list::allocate", call_handler="xml_list::call_handler")]
  public final dynamic class XMLList {
    public function XMLList(value:* = null) { _init(value); }
    private native function _init(value:*):void;
    [FastCall]
    public native function length():int;
    [FastCall]
    public native function toXMLString():String;
    [FastCall]
    public native function toString():String;
  }
}
