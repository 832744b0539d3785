package __AS3__.vec {
  [NativeHooks(instance_allocator="vector::allocate", call_handler="vector::call_handler")]
  // Internal to the package: the compiler and the engine reach it by this name.
  final dynamic class Vector$object {
    public function Vector$object(length:uint = 0, fixed:Boolean = false) {
      this.length = length;
      this.fixed = fixed;
    }

    [FastCall]
    [Native("vector::get_length")]
    public native function get length():uint;
    [Native("vector::set_length")]
    public native function set length(value:uint):void;
    [Native("vector::get_fixed")]
    public native function get fixed():Boolean;
    [Native("vector::set_fixed")]
    public native function set fixed(value:Boolean):void;

    // The natives answering a vector of this class declare `*`: the compiler
    // gives natives no usable type name for an applied Vector.
    [Native("vector::concat_object")]
    AS3 native function concat(...args):*;
    [Native("array::every")]
    AS3 native function every(callback:Function, thisObject:Object = null):Boolean;
    [Native("array::some")]
    AS3 native function _some(callback:Function, thisObject:Object):Boolean;
    [Native("vector::filter")]
    AS3 native function filter(callback:Function, thisObject:Object = null):*;
    [Native("array::for_each")]
    AS3 native function forEach(callback:Function, thisObject:Object = null):void;
    [Native("vector::map")]
    AS3 native function map(callback:Function, thisObject:Object = null):*;
    [Native("vector::index_of")]
    AS3 native function indexOf(value:Object, from:Number = 0):Number;
    [Native("vector::last_index_of")]
    AS3 native function lastIndexOf(value:Object, from:Number = 2147483647):Number;
    [Native("vector::insert_at")]
    AS3 native function insertAt(index:int, element:Object):void;
    [Native("vector::remove_at")]
    AS3 native function removeAt(index:int):Object;
    [Native("vector::join")]
    AS3 native function join(sep:String = ","):String;
    [Native("vector::pop")]
    AS3 native function pop():*;
    [Native("vector::shift")]
    AS3 native function shift():*;
    [Native("vector::push")]
    AS3 native function push(...args):uint;
    [Native("vector::unshift")]
    AS3 native function unshift(...args):uint;
    [Native("vector::reverse")]
    AS3 native function reverse():*;
    [Native("vector::slice")]
    AS3 native function slice(start:Number = 0, end:Number = 2147483647):*;
    [Native("vector::sort")]
    AS3 native function sort(sortBehavior:*):*;
    [Native("vector::splice")]
    AS3 native function splice(start:Number, deleteCount:Number, ...items):*;

    AS3 function some(callback:*, thisObject:Object = null):Boolean { return this.AS3::_some(callback, thisObject); }
    AS3 function toString():String { return this.AS3::join(","); }
    AS3 function toLocaleString():String { return this.AS3::join(","); }

    // `this` of the prototype functions, coerced to the class (TypeError #1034 otherwise).
    private static function castVector(o:*):Vector.<*> { return o; }

    Vector.initPrototype(Vector$object.prototype, castVector);
  }
}
