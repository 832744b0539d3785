package {
  [NativeHooks(instance_allocator="xml::allocate", call_handler="xml::call_handler")]
  public final dynamic class XML {
    public function XML(value:* = null) { _init(value); }
    private native function _init(value:*):void;
    [FastCall]
    public native function toString():String;
    [FastCall]
    public native function toXMLString():String;
    [FastCall]
    public native function localName():Object;
    // XML values are always a list of one.
    [Native("xml::length_of_one")]
    public native function length():int;
  }
}
