package {
  [NativeHooks(call_handler="string::call_handler", custom_constructor="string::construct")]
  public final class String {
    public static const length:int = 1;

    public function String(value:* = "") {}

    [FastCall]
    public native function get length():int;

    [Native("string::from_char_code")]
    public static native function fromCharCode(...codes):String;

    [FastCall]
    AS3 native function charAt(index:Number = 0):String;
    [FastCall]
    AS3 native function charCodeAt(index:Number = 0):Number;
    AS3 native function concat(...args):String;
    [FastCall]
    AS3 native function indexOf(s:String = "undefined", from:Number = 0):int;
    AS3 native function lastIndexOf(s:String = "undefined", from:Number = 2147483647):int;
    AS3 native function localeCompare(other:* = undefined):int;
    AS3 function match(pattern:* = undefined):Array { return matchInternal(pattern); }
    private native function matchInternal(pattern:*):Array;
    AS3 native function replace(pattern:* = undefined, replacement:* = undefined):String;
    AS3 native function search(pattern:* = undefined):int;
    [FastCall]
    AS3 native function slice(start:Number = 0, end:Number = 2147483647):String;
    AS3 native function split(separator:* = undefined, limit:* = 4294967295):Array;
    [FastCall]
    AS3 native function substr(start:Number = 0, length:Number = 2147483647):String;
    [FastCall]
    AS3 native function substring(start:Number = 0, end:Number = 2147483647):String;
    [FastCall]
    AS3 native function toLowerCase():String;
    [FastCall]
    AS3 native function toUpperCase():String;
    AS3 function toLocaleLowerCase():String { return this.AS3::toLowerCase(); }
    AS3 function toLocaleUpperCase():String { return this.AS3::toUpperCase(); }
    AS3 function toString():String { return this; }
    AS3 function valueOf():String { return this; }

    String.prototype.public::charAt = function(index:Number = 0):String { return String(this).AS3::charAt(index); };
    String.prototype.public::charCodeAt = function(index:Number = 0):Number { return String(this).AS3::charCodeAt(index); };
    String.prototype.public::concat = function(...args):String {
      var s:String = String(this);
      for (var i:int = 0; i < args.length; i++) s = s.AS3::concat(args[i]);
      return s;
    };
    String.prototype.public::indexOf = function(s:String = "undefined", from:Number = 0):int {
      return String(this).AS3::indexOf(s, from);
    };
    String.prototype.public::lastIndexOf = function(s:String = "undefined", from:Number = 2147483647):int {
      return String(this).AS3::lastIndexOf(s, from);
    };
    String.prototype.public::localeCompare = function(other:* = undefined):int { return String(this).AS3::localeCompare(other); };
    String.prototype.public::match = function(pattern:* = undefined):Array { return String(this).AS3::match(pattern); };
    String.prototype.public::replace = function(pattern:* = undefined, replacement:* = undefined):String {
      return String(this).AS3::replace(pattern, replacement);
    };
    String.prototype.public::search = function(pattern:* = undefined):int { return String(this).AS3::search(pattern); };
    String.prototype.public::slice = function(start:Number = 0, end:Number = 2147483647):String {
      return String(this).AS3::slice(start, end);
    };
    String.prototype.public::split = function(separator:* = undefined, limit:* = 4294967295):Array {
      return String(this).AS3::split(separator, limit);
    };
    String.prototype.public::substr = function(start:Number = 0, length:Number = 2147483647):String {
      return String(this).AS3::substr(start, length);
    };
    String.prototype.public::substring = function(start:Number = 0, end:Number = 2147483647):String {
      return String(this).AS3::substring(start, end);
    };
    String.prototype.public::toLowerCase = String.prototype.public::toLocaleLowerCase = function():String {
      return String(this).AS3::toLowerCase();
    };
    String.prototype.public::toUpperCase = String.prototype.public::toLocaleUpperCase = function():String {
      return String(this).AS3::toUpperCase();
    };
    String.prototype.public::toString = function():String {
      if (this === String.prototype) return "";
      if (!(this is String)) Error.throwError(TypeError, 1004, "String.prototype.toString");
      return this;
    };
    String.prototype.public::valueOf = function():String {
      if (this === String.prototype) return "";
      if (!(this is String)) Error.throwError(TypeError, 1004, "String.prototype.valueOf");
      return this;
    };
    String.prototype.setPropertyIsEnumerable("charAt", false);
    String.prototype.setPropertyIsEnumerable("charCodeAt", false);
    String.prototype.setPropertyIsEnumerable("concat", false);
    String.prototype.setPropertyIsEnumerable("indexOf", false);
    String.prototype.setPropertyIsEnumerable("lastIndexOf", false);
    String.prototype.setPropertyIsEnumerable("localeCompare", false);
    String.prototype.setPropertyIsEnumerable("match", false);
    String.prototype.setPropertyIsEnumerable("replace", false);
    String.prototype.setPropertyIsEnumerable("search", false);
    String.prototype.setPropertyIsEnumerable("slice", false);
    String.prototype.setPropertyIsEnumerable("split", false);
    String.prototype.setPropertyIsEnumerable("substr", false);
    String.prototype.setPropertyIsEnumerable("substring", false);
    String.prototype.setPropertyIsEnumerable("toLowerCase", false);
    String.prototype.setPropertyIsEnumerable("toLocaleLowerCase", false);
    String.prototype.setPropertyIsEnumerable("toUpperCase", false);
    String.prototype.setPropertyIsEnumerable("toLocaleUpperCase", false);
    String.prototype.setPropertyIsEnumerable("toString", false);
    String.prototype.setPropertyIsEnumerable("valueOf", false);
  }
}
