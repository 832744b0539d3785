package {
  public const NaN:Number = 0 / 0;
  public const Infinity:Number = 1 / 0;
  public const undefined:* = void 0;

  public native function encodeURI(uri:String = "undefined"):String;
  public native function encodeURIComponent(uri:String = "undefined"):String;
  public native function decodeURI(uri:String = "undefined"):String;
  public native function decodeURIComponent(uri:String = "undefined"):String;
  public native function escape(s:String = "undefined"):String;
  public native function unescape(s:String = "undefined"):String;
  public native function isXMLName(name:* = undefined):Boolean;
  // Without an argument the number is undefined's, NaN.
  [FastCall]
  public native function isFinite(n:Number = NaN):Boolean;
  [Native("toplevel::is_nan")] [FastCall]
  public native function isNaN(n:Number = NaN):Boolean;
  [FastCall]
  public native function parseFloat(s:String = "NaN"):Number;
  [FastCall]
  public native function parseInt(s:String = "NaN", radix:int = 0):Number;
  public native function trace(...rest):void;
}
