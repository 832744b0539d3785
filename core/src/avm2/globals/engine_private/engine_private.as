// The library's own helpers: members the engine does not implement report
// themselves to the stub tracker, and library code can log warnings.
package __kestrune__ {
  [Native("engine_private::stub_getter")]
  public native function stub_getter(...rest):void;
  [Native("engine_private::stub_setter")]
  public native function stub_setter(...rest):void;
  [Native("engine_private::stub_method")]
  public native function stub_method(...rest):void;
  [Native("engine_private::stub_constructor")]
  public native function stub_constructor(...rest):void;
  [Native("engine_private::log_warn")]
  public native function log_warn(...rest):void;
  // Whether the string shares the buffer of another.
  [Native("engine_private::is_dependent")]
  public native function isDependent(s:String):Boolean;
}
