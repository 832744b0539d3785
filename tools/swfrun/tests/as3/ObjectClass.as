package {
  import flash.display.Sprite;

  // Own-property and enumerability tests on objects and primitives.
  public class ObjectClass extends Sprite {
    public function ObjectClass() {
      trace("abc".hasOwnProperty("length"), "abc".hasOwnProperty("toString"));
      trace((5).hasOwnProperty("toString"), true.hasOwnProperty("toString"));
      var withUndefined:Object = {undefined: 1};
      trace(withUndefined.hasOwnProperty(), {}.hasOwnProperty());
      var converted:Boolean = false;
      var name:Object = {toString: function():String { converted = true; return "x"; }};
      trace((5).propertyIsEnumerable(name), converted);
      var keys:Array = [];
      for (var k:String in Object.prototype) keys.push(k);
      trace("prototype keys", keys.length);
      trace(Object.prototype.toLocaleString === Object.prototype.toString);
      var o:Object = {a: 1};
      o.setPropertyIsEnumerable("b", false);
      trace(o.hasOwnProperty("b"), o.propertyIsEnumerable("a"));
      o.setPropertyIsEnumerable("a", false);
      trace(o.propertyIsEnumerable("a"));
      try {
        var s:* = "abc";
        s.setPropertyIsEnumerable("x", false);
      } catch (e:ReferenceError) {
        trace(e.errorID, e.message);
      }
      trace(Object(null) is Object, Object(o) === o);
      trace(ObjectClass.prototype.constructor === ObjectClass, Object.prototype.isPrototypeOf(o));
    }
  }
}
