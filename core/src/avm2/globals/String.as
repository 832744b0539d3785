package {
  [NativeHooks(call_handler="string::call_handler", custom_constructor="string::construct")]
  public final class String {
    public function String(value:* = "") {}

    [FastCall]
    public native function get length():int;
    [FastCall]
    public native function charAt(index:Number = 0):String;
    [FastCall]
    public native function charCodeAt(index:Number = 0):Number;
    [FastCall]
    public native function indexOf(s:String = "undefined", from:Number = 0):int;
    public static native function fromCharCode(...codes):String;
    public native function split(delimiter:* = null, limit:* = 4294967295):Array;
  }
}
