package {
  [NativeHooks(instance_allocator="reg_exp::allocate", call_handler="reg_exp::call_handler")]
  public dynamic class RegExp {
    public static const length:int = 1;

    public function RegExp(pattern:* = undefined, flags:* = undefined, ...rest) { init(pattern, flags); }
    private native function init(pattern:*, flags:*):void;

    public native function get source():String;
    public native function get global():Boolean;
    public native function get ignoreCase():Boolean;
    public native function get multiline():Boolean;
    public native function get dotall():Boolean;
    public native function get extended():Boolean;
    public native function get lastIndex():int;
    public native function set lastIndex(value:int):void;

    AS3 native function exec(s:String = ""):*;
    AS3 native function test(s:String = ""):Boolean;

    RegExp.prototype.public::exec = function(s:String = ""):* {
      var r:RegExp = this;
      return r.AS3::exec(s);
    };
    RegExp.prototype.public::test = function(s:String = ""):Boolean {
      var r:RegExp = this;
      return r.AS3::test(s);
    };
    RegExp.prototype.public::toString = function():String {
      var r:RegExp = this;
      var out:String = "/" + r.source + "/";
      if (r.global) out += "g";
      if (r.ignoreCase) out += "i";
      if (r.multiline) out += "m";
      if (r.dotall) out += "s";
      if (r.extended) out += "x";
      return out;
    };
    RegExp.prototype.setPropertyIsEnumerable("exec", false);
    RegExp.prototype.setPropertyIsEnumerable("test", false);
    RegExp.prototype.setPropertyIsEnumerable("toString", false);
  }
}
