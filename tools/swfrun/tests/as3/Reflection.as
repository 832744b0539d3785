package {
  import avm_reflect.describeForTest;
  import flash.display.Sprite;
  import flash.utils.getDefinitionByName;
  import flash.utils.getQualifiedClassName;
  import flash.utils.getQualifiedSuperclassName;
  import fixtures.reflect.Plain;
  import fixtures.reflect.Sample;

  // Class names of values, definitions by name, and describeTypeJSON.
  public class Reflection extends Sprite {
    private static const INCLUDE_BASES:uint = 2;
    private static const INCLUDE_INTERFACES:uint = 4;
    private static const INCLUDE_VARIABLES:uint = 8;
    private static const INCLUDE_ACCESSORS:uint = 16;
    private static const INCLUDE_METHODS:uint = 32;
    private static const INCLUDE_METADATA:uint = 64;
    private static const INCLUDE_CONSTRUCTOR:uint = 128;
    private static const INCLUDE_TRAITS:uint = 256;
    private static const USE_ITRAITS:uint = 512;
    private static const HIDE_OBJECT:uint = 1024;
    private static const EVERYTHING:uint = 2 | 4 | 8 | 16 | 32 | 64 | 128 | 256;

    public function Reflection() {
      var values:Array = [5, 5.0, 5.5, -0.0, NaN, 268435456, -268435456, 268435455, true, "s", undefined, null,
                          new Sprite(), Sprite, new Sample(1), Sample];
      var names:Array = [];
      for each (var v:* in values) names.push(getQualifiedClassName(v));
      trace(names.join(" "));
      trace(avm_reflect.getQualifiedClassName(Sample), avm_reflect.getQualifiedSuperclassName(Sample));
      trace(getQualifiedSuperclassName(new Sprite()), getQualifiedSuperclassName(Sprite),
            getQualifiedSuperclassName(5), getQualifiedSuperclassName(null), getQualifiedSuperclassName({}));

      trace(getDefinitionByName("flash.display.Sprite") === Sprite, getDefinitionByName("flash.display::Sprite") === Sprite,
            getDefinitionByName("fixtures.reflect.Sample") === Sample);
      try { getDefinitionByName(null); } catch (e:ArgumentError) { trace(e.errorID, e.message); }
      try { getDefinitionByName("no.such.Thing"); } catch (e:ReferenceError) { trace(e.errorID, e.message); }

      for each (var n:* in [null, undefined, 5, 5.0, 5.5, -0.0, NaN, 268435456]) {
        var d:Object = describeForTest(n, 0);
        trace("describe", n, d.name, d.isDynamic, d.isFinal, d.isStatic, d.traits);
      }
      trace("itraits", describeForTest(null, USE_ITRAITS), describeForTest(undefined, USE_ITRAITS),
            describeForTest(new Sample(1), USE_ITRAITS));
      trace("no traits flag", describeForTest(Sample, EVERYTHING & ~INCLUDE_TRAITS).traits);

      dump("instance side", describeForTest(Sample, EVERYTHING | USE_ITRAITS));
      dump("class side", describeForTest(Sample, INCLUDE_TRAITS | INCLUDE_VARIABLES | INCLUDE_METHODS | INCLUDE_BASES));
      dump("an instance", describeForTest(new Plain(), INCLUDE_TRAITS | INCLUDE_CONSTRUCTOR | INCLUDE_METHODS | HIDE_OBJECT));
      var own:Array = [];
      for each (var m:Object in describeForTest(Sample, INCLUDE_TRAITS | INCLUDE_METHODS | USE_ITRAITS | 1).traits.methods)
        own.push(m.name);
      trace("superclass namespaces hidden", own.sort().join(" "));
      var withObject:Object = describeForTest({}, INCLUDE_TRAITS | INCLUDE_METHODS);
      var withoutObject:Object = describeForTest({}, INCLUDE_TRAITS | INCLUDE_METHODS | HIDE_OBJECT);
      trace("Object's methods", withObject.traits.methods.length > 0, withoutObject.traits.methods.length);
    }

    // Keys in the order the description made them; the trait lists sorted
    // (their order is the vtable's), parameters and bases as they come.
    private static function dump(title:String, d:Object):void {
      trace(title + ": " + text(d, false));
    }

    private static function text(v:*, sorted:Boolean):String {
      if (v === null) return "null";
      if (v is Array) {
        var items:Array = [];
        for each (var item:* in v) items.push(text(item, false));
        if (sorted) items.sort();
        return "[" + items.join(", ") + "]";
      }
      if (typeof v == "object") {
        var parts:Array = [];
        for (var k:String in v)
          parts.push(k + "=" + text(v[k], k == "variables" || k == "accessors" || k == "methods"));
        return "{" + parts.join(" ") + "}";
      }
      return String(v);
    }
  }
}
