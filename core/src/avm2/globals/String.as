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

    // The prototype's functions. A function literal in the class body cannot
    // name String: the compiler reads the class's own name there as local 0,
    // which inside the literal is its receiver. They reach the class as `cls`.
    (function(cls:Class):void {
      var proto:* = cls.prototype;
      proto.public::charAt = function(index:Number = 0):String { return cls(this).AS3::charAt(index); };
      proto.public::charCodeAt = function(index:Number = 0):Number { return cls(this).AS3::charCodeAt(index); };
      proto.public::concat = function(...args):String {
        var s:String = cls(this);
        for (var i:int = 0; i < args.length; i++) s = s.AS3::concat(args[i]);
        return s;
      };
      proto.public::indexOf = function(s:String = "undefined", from:Number = 0):int {
        return cls(this).AS3::indexOf(s, from);
      };
      proto.public::lastIndexOf = function(s:String = "undefined", from:Number = 2147483647):int {
        return cls(this).AS3::lastIndexOf(s, from);
      };
      proto.public::localeCompare = function(other:* = undefined):int { return cls(this).AS3::localeCompare(other); };
      proto.public::match = function(pattern:* = undefined):Array { return cls(this).AS3::match(pattern); };
      proto.public::replace = function(pattern:* = undefined, replacement:* = undefined):String {
        return cls(this).AS3::replace(pattern, replacement);
      };
      proto.public::search = function(pattern:* = undefined):int { return cls(this).AS3::search(pattern); };
      proto.public::slice = function(start:Number = 0, end:Number = 2147483647):String {
        return cls(this).AS3::slice(start, end);
      };
      proto.public::split = function(separator:* = undefined, limit:* = 4294967295):Array {
        return cls(this).AS3::split(separator, limit);
      };
      proto.public::substr = function(start:Number = 0, length:Number = 2147483647):String {
        return cls(this).AS3::substr(start, length);
      };
      proto.public::substring = function(start:Number = 0, end:Number = 2147483647):String {
        return cls(this).AS3::substring(start, end);
      };
      proto.public::toLowerCase = proto.public::toLocaleLowerCase = function():String {
        return cls(this).AS3::toLowerCase();
      };
      proto.public::toUpperCase = proto.public::toLocaleUpperCase = function():String {
        return cls(this).AS3::toUpperCase();
      };
      proto.public::toString = function():String {
        if (this === proto) return "";
        if (!(this is cls)) Error.throwError(TypeError, 1004, "String.prototype.toString");
        return cls(this);
      };
      proto.public::valueOf = function():String {
        if (this === proto) return "";
        if (!(this is cls)) Error.throwError(TypeError, 1004, "String.prototype.valueOf");
        return cls(this);
      };
    })(String);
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
