package {
  [NativeHooks(instance_allocator="reg_exp::allocate", call_handler="reg_exp::call_handler")]
  public dynamic class RegExp {
    public function RegExp(pattern:* = null, flags:* = null) { _init(pattern, flags); }
    private native function _init(pattern:*, flags:*):void;

    public native function get source():String;
    public native function get global():Boolean;
    public native function get lastIndex():int;
    public native function set lastIndex(value:int):void;
    public native function exec(s:String = ""):Object;
    public function test(s:String = ""):Boolean { return exec(s) != null; }
  }
}
