package __AS3__.vec {
  // The generic class: Vector.<T> is applied to it, and it is never built itself.
  [NativeHooks(instance_allocator="vector::refuse_generic")]
  public final dynamic class Vector {
    // The prototype functions of a typed vector class, each calling the
    // method of its name on `this` made a vector of the class by `cast`.
    internal static function initPrototype(p:*, cast:Function):void {
      p.public::concat = function(...args):* { var v:* = cast(this); return v.AS3::concat.apply(v, args); };
      p.public::every = function(callback:*, thisObject:* = null):Boolean {
        var v:* = cast(this);
        return v.AS3::every(callback, thisObject);
      };
      p.public::filter = function(callback:*, thisObject:* = null):* {
        var v:* = cast(this);
        return v.AS3::filter(callback, thisObject);
      };
      p.public::forEach = function(callback:*, thisObject:* = null):void {
        var v:* = cast(this);
        v.AS3::forEach(callback, thisObject);
      };
      p.public::indexOf = function(value:*, from:* = 0):* { var v:* = cast(this); return v.AS3::indexOf(value, from); };
      p.public::join = function(sep:* = undefined):String {
        var v:* = cast(this);
        return v.AS3::join(sep === undefined ? "," : sep);
      };
      p.public::lastIndexOf = function(value:*, from:* = undefined):* {
        var v:* = cast(this);
        return v.AS3::lastIndexOf(value, from === undefined ? Infinity : from);
      };
      p.public::map = function(callback:*, thisObject:* = null):* { var v:* = cast(this); return v.AS3::map(callback, thisObject); };
      p.public::pop = function():* { var v:* = cast(this); return v.AS3::pop(); };
      p.public::push = function(...args):uint { var v:* = cast(this); return v.AS3::push.apply(v, args); };
      p.public::reverse = function():* { var v:* = cast(this); return v.AS3::reverse(); };
      p.public::shift = function():* { var v:* = cast(this); return v.AS3::shift(); };
      p.public::slice = function(start:* = undefined, end:* = undefined):* {
        var v:* = cast(this);
        return v.AS3::slice(start === undefined ? 0 : start, end === undefined ? 2147483647 : end);
      };
      p.public::some = function(callback:*, thisObject:* = null):Boolean { var v:* = cast(this); return v.AS3::some(callback, thisObject); };
      p.public::sort = function(sortBehavior:* = undefined):* { var v:* = cast(this); return v.AS3::sort(sortBehavior); };
      p.public::splice = function(start:*, deleteCount:*, ...items):* {
        var v:* = cast(this);
        return v.AS3::splice.apply(v, [start, deleteCount].concat(items));
      };
      p.public::toLocaleString = function():String { var v:* = cast(this); return v.AS3::toLocaleString(); };
      p.public::toString = function():String { var v:* = cast(this); return v.AS3::join(","); };
      p.public::unshift = function(...args):uint { var v:* = cast(this); return v.AS3::unshift.apply(v, args); };
      for each (var name:String in ["concat", "every", "filter", "forEach", "indexOf", "join", "lastIndexOf", "map", "pop",
                                    "push", "reverse", "shift", "slice", "some", "sort", "splice", "toLocaleString",
                                    "toString", "unshift"]) {
        p.public::setPropertyIsEnumerable(name, false);
      }
    }
  }
}
