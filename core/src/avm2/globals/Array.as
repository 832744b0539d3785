package {
  [NativeHooks(instance_allocator="array::allocate", call_handler="object::call_handler")]
  public dynamic class Array {
    public static const CASEINSENSITIVE:uint = 1;
    public static const DESCENDING:uint = 2;
    public static const UNIQUESORT:uint = 4;
    public static const RETURNINDEXEDARRAY:uint = 8;
    public static const NUMERIC:uint = 16;
    public static const length:int = 1;

    public function Array(...args) { _init(args); }
    private native function _init(args:Array):void;

    public native function get length():uint;
    public native function set length(value:uint):void;

    AS3 native function push(...args):uint;
    AS3 native function pop():*;
    AS3 native function shift():*;
    AS3 native function unshift(...args):uint;
    AS3 native function insertAt(index:int, element:*):void;
    AS3 native function removeAt(index:int):*;
    AS3 native function reverse():Array;
    AS3 native function concat(...args):Array;
    AS3 native function join(sep:* = undefined):String;
    AS3 native function slice(start:* = 0, end:* = 4294967295):Array;
    AS3 native function splice(...args):*;
    private native function _indexOf(value:*, from:int):int;
    private native function _lastIndexOf(value:*, from:int):int;

    AS3 native function forEach(callback:Function, thisObject:* = null):void;
    AS3 native function map(callback:Function, thisObject:* = null):Array;
    AS3 native function filter(callback:Function, thisObject:* = null):Array;
    AS3 native function some(callback:Function, thisObject:* = null):Boolean;
    AS3 native function every(callback:Function, thisObject:* = null):Boolean;

    AS3 native function sort(...args):*;
    AS3 native function sortOn(names:*, options:* = 0, ...rest):*;

    AS3 function indexOf(value:*, from:* = 0):int { return _indexOf(value, from); }
    AS3 function lastIndexOf(value:*, from:* = 2147483647):int { return _lastIndexOf(value, from); }
    AS3 function toString():String { return this.AS3::join(","); }
    AS3 function toLocaleString():String {
      var out:String = "";
      var n:uint = this.length;
      for (var i:uint = 0; i < n; i++) {
        if (i > 0) out += ",";
        var e:* = this[i];
        if (e !== undefined && e !== null) out += e.toLocaleString();
      }
      return out;
    }

    private static native function initCustomPrototype():*;

    initCustomPrototype();
    initPrototype();

    // `this` of the prototype functions, coerced to Array (TypeError #1034 otherwise).
    private static function castArray(o:*):Array { return o; }

    private static function initPrototype():void {
      var p:* = Array.prototype;
      p.public::push = function(...args):uint { var a:Array = castArray(this); return a.AS3::push.apply(a, args); };
      p.public::pop = function():* { var a:Array = castArray(this); return a.AS3::pop(); };
      p.public::shift = function():* { var a:Array = castArray(this); return a.AS3::shift(); };
      p.public::unshift = function(...args):uint { var a:Array = castArray(this); return a.AS3::unshift.apply(a, args); };
      p.public::insertAt = function(index:int, element:*):void { var a:Array = castArray(this); a.AS3::insertAt(index, element); };
      p.public::removeAt = function(index:int):* { var a:Array = castArray(this); return a.AS3::removeAt(index); };
      p.public::reverse = function():Array { var a:Array = castArray(this); return a.AS3::reverse(); };
      p.public::concat = function(...args):Array { var a:Array = castArray(this); return a.AS3::concat.apply(a, args); };
      p.public::join = function(sep:* = undefined):String { var a:Array = castArray(this); return a.AS3::join(sep); };
      p.public::slice = function(start:* = 0, end:* = 4294967295):Array {
        var a:Array = castArray(this);
        return a.AS3::slice(start, end);
      };
      p.public::splice = function(...args):* { var a:Array = castArray(this); return a.AS3::splice.apply(a, args); };
      p.public::indexOf = function(value:*, from:* = 0):int { var a:Array = castArray(this); return a.AS3::indexOf(value, from); };
      p.public::lastIndexOf = function(value:*, from:* = 2147483647):int {
        var a:Array = castArray(this);
        return a.AS3::lastIndexOf(value, from);
      };
      p.public::forEach = function(callback:Function, thisObject:* = null):void {
        var a:Array = castArray(this);
        a.AS3::forEach(callback, thisObject);
      };
      p.public::map = function(callback:Function, thisObject:* = null):Array {
        var a:Array = castArray(this);
        return a.AS3::map(callback, thisObject);
      };
      p.public::filter = function(callback:Function, thisObject:* = null):Array {
        var a:Array = castArray(this);
        return a.AS3::filter(callback, thisObject);
      };
      p.public::some = function(callback:Function, thisObject:* = null):Boolean {
        var a:Array = castArray(this);
        return a.AS3::some(callback, thisObject);
      };
      p.public::every = function(callback:Function, thisObject:* = null):Boolean {
        var a:Array = castArray(this);
        return a.AS3::every(callback, thisObject);
      };
      p.public::sort = function(...args):* { var a:Array = castArray(this); return a.AS3::sort.apply(a, args); };
      p.public::sortOn = function(names:*, options:* = 0, ...rest):* {
        var a:Array = castArray(this);
        return a.AS3::sortOn(names, options);
      };
      p.public::toString = function():String { var a:Array = castArray(this); return a.AS3::toString(); };
      p.public::toLocaleString = function():String { var a:Array = castArray(this); return a.AS3::toLocaleString(); };
      for each (var name:String in ["push", "pop", "shift", "unshift", "insertAt", "removeAt", "reverse", "concat",
                                    "join", "slice", "splice", "indexOf", "lastIndexOf", "forEach", "map", "filter",
                                    "some", "every", "sort", "sortOn", "toString", "toLocaleString"]) {
        p.public::setPropertyIsEnumerable(name, false);
      }
    }
  }
}
