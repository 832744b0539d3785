package {
  import flash.display.Sprite;
  import flash.errors.EOFError;
  import flash.geom.Point;
  import flash.net.registerClassAlias;
  import flash.utils.ByteArray;
  import flash.utils.Dictionary;
  import flash.utils.getQualifiedClassName;

  // AMF through ByteArray.writeObject and readObject: the bytes of small
  // values, conversions both ways, the value set of a real movie under both
  // encodings, and the errors. The last step ends the script with an error
  // it cannot catch.
  public class AmfObjects extends Sprite {
    public function AmfObjects() {
      registerClassAlias("P", AmfPoint);
      registerClassAlias("Item", AmfItem);
      registerClassAlias("Bad", AmfBadSetter);
      registerClassAlias("flash.geom.Point", Point);
      // Typed object vectors name their element class by its alias.
      registerClassAlias("String", String);

      // Bytes of numbers and strings.
      trace("int 1", hex(written(1, 3)), "|", hex(written(1, 0)));
      trace("string a", hex(written("a", 3)));
      var five:Number = 5.0;
      trace("five", hex(written(int(5), 3)), "|", hex(written(five, 3)));
      trace("2^28", hex(written(268435456, 3)));
      trace("-2^28", hex(written(-268435456, 3)));
      trace("-0", hex(written(-0, 3)));
      trace("uint max", hex(written(uint(4294967295), 3)));
      // The three reference kinds of AMF3: strings, objects, traits.
      trace("string ref", hex(written({xy: "xy"}, 3)));
      var shared:Object = {};
      trace("object ref", hex(written([shared, shared], 3)));
      trace("trait ref", hex(written([new AmfPoint(1), new AmfPoint(2)], 3)));
      // AMF0 switches to AMF3 for a vector.
      trace("switch", hex(written(new <int>[1], 0)));
      // Thirty levels, each holding the next twice, stay small.
      var node:Object = "leaf";
      for (var i:int = 0; i < 30; i++) node = {l: node, r: node};
      trace("dag", written(node, 3).length < 400, written(node, 0).length < 600);

      // Arrays: dense run, then the associative part; holes come back.
      var sparse:Array = [1, 2];
      sparse[3] = 4;
      sparse.x = 5;
      trace("sparse", hex(written(sparse, 3)));
      for each (var encoding:uint in [3, 0]) {
        var back:Array = roundTrip(sparse, encoding);
        trace("sparse back", encoding, back.length, back[0], back[1], 2 in back, back[3], back.x);
      }
      // ECMA names that are indices, and those that are not.
      var names:ByteArray = bytes([0x08, 0, 0, 0, 0,
                                   0, 2, 0x2B, 0x33, 0, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0,
                                   0, 3, 0x30, 0x30, 0x37, 0, 0x40, 0, 0, 0, 0, 0, 0, 0,
                                   0, 2, 0x2D, 0x31, 0, 0x40, 0x08, 0, 0, 0, 0, 0, 0,
                                   0, 10, 0x34, 0x32, 0x39, 0x34, 0x39, 0x36, 0x37, 0x32, 0x39, 0x35,
                                   0, 0x40, 0x10, 0, 0, 0, 0, 0, 0,
                                   0, 0, 0x09]);
      names.objectEncoding = 0;
      var named:Array = names.readObject();
      var namedKeys:Array = [];
      for (var namedKey:String in named) namedKeys.push(namedKey);
      trace("names", named.length, named[3], named[7], named["-1"], named["4294967295"], namedKeys,
            names.position == names.length);

      // Aliased classes: public variables and read-write accessors, sorted;
      // AMF0 carries no class, so the object comes back plain.
      var item:AmfItem = new AmfItem();
      item.name = "clock";
      item.v = 12;
      trace("item", hex(written(item, 3)));
      for each (encoding in [3, 0]) {
        var itemBack:* = roundTrip(item, encoding);
        trace("item back", encoding, itemBack is AmfItem, itemBack.name, itemBack.v, itemBack.ro);
      }
      // An alias nobody registered: a plain object.
      var unknown:ByteArray = bytes([0x0A, 0x13, 0x07, 0x5A, 0x5A, 0x5A, 0x03, 0x78, 0x04, 0x01]);
      var plain:* = unknown.readObject();
      trace("unknown alias", getQualifiedClassName(plain), plain.x);
      // A throwing setter: traced, and the other members still set.
      var bad:AmfBadSetter = new AmfBadSetter();
      bad.a = 1;
      bad.c = 3;
      var badBack:* = roundTrip(bad, 3);
      trace("bad setter", badBack is AmfBadSetter, badBack.a, badBack.c);

      // Functions: a member left out, the value alone undefined.
      trace("function member", hex(written({f: function():void {}, a: 1}, 3)));
      trace("function", hex(written(function():void {}, 3)), hex(written(function():void {}, 0)));
      // An object holding itself, written once and read back as a cycle.
      var self:Object = {};
      self.self = self;
      trace("self", hex(written(self, 3)), "|", hex(written(self, 0)));
      for each (encoding in [3, 0]) {
        var selfBack:* = roundTrip(self, encoding);
        trace("self back", encoding, selfBack.self === selfBack);
      }
      // A shared object read back as one object; in an array's named part
      // (written first) and then in its dense part too.
      var pair:Array = roundTrip([shared, shared], 0);
      var both:Array = [shared];
      both.x = shared;
      var bothBack:Array = roundTrip(both, 3);
      trace("shared back", pair[0] === pair[1], bothBack[0] === bothBack.x, bothBack[0] != null);

      // The value set of a real movie, under both encodings.
      for each (encoding in [3, 0]) {
        var all:Object = valueSet();
        var allBack:* = roundTrip(all, encoding);
        var keys:Array = [];
        for (var key:String in all) keys.push(key);
        keys.sort();
        for each (key in keys) {
          if (key == "33_me") continue;
          var a:String = describe(all[key]);
          var b:String = describe(allBack[key]);
          if (a != b) trace("differs", encoding, key, a, b);
        }
        trace("value set", encoding, keys.length, allBack["33_me"] === allBack, allBack["10_array"] === allBack["23_ref_array"]);
      }
      var set:Object = valueSet();
      for each (key in ["11_asoc_array", "12_date", "13_xml", "14_byteArray", "16_vectorUInt", "18_vectorString",
                        "19_vectorPoint", "20_dictionary"])
        trace(key, describe(roundTrip(set[key], 3)));
      var keyed:Dictionary = new Dictionary();
      var keyObject:Object = {k: 1};
      keyed[keyObject] = "by object";
      var keyedBack:Dictionary = roundTrip(keyed, 3);
      for (var k:* in keyedBack) trace("dictionary key", k is String, k.k, keyedBack[k]);

      // One value after another, each read leaving the position after it.
      var run:ByteArray = new ByteArray();
      run.writeObject(1);
      run.writeObject("a");
      run.position = 0;
      trace("run", run.readObject(), run.position, run.readObject(), run.position, run.length);
      // Nesting far past any call depth is a catchable error.
      var deep:Array = [];
      for (i = 0; i < 200000; i++) deep = [deep];
      try {
        written(deep, 3);
      } catch (e:Error) {
        trace("deep", e.errorID);
      }
      try {
        run.position = run.length + 1;
        run.readObject();
      } catch (e:EOFError) {
        trace("beyond", e.errorID, run.position);
      }
      run.position = run.length;
      trace("at the length");
      run.readObject();
      trace("not reached");
    }

    private static function valueSet():Object {
      var ar:Array = ["a", "b", "c"];
      var asoc:Array = [1, 2, 3];
      asoc["key1"] = 5;
      asoc["key2"] = 6;
      var ba:ByteArray = new ByteArray();
      ba.writeByte(65);
      ba.writeByte(66);
      ba.writeByte(67);
      var vi:Vector.<int> = new <int>[-10, 20, -30, 40];
      var vu:Vector.<uint> = new <uint>[10, 20, 30, 4000000000];
      var vd:Vector.<Number> = new <Number>[-10.1, 20.2, -30.3, 40.4];
      var vs:Vector.<String> = new <String>["x", "y", "z"];
      var vp:Vector.<Point> = new <Point>[new Point(10, 20), new Point(30, 40), new Point(50, 60)];
      var dict:Dictionary = new Dictionary();
      dict["dkey1"] = "TestOne";
      dict["dkey2"] = "TestTwo";
      var xml:XML = <foo><bar>Hello</bar><bar>Hi</bar></foo>;
      var date:Date = new Date(1234567890123);
      var me:Object = {
        "01_int": 5, "02_negative-int": -5, "03_string": "String", "04_true": true, "05_false": false,
        "06_undefined": undefined, "07_null": null, "08_double": 5.6, "09_negative-double": -5.6,
        "10_array": ar, "11_asoc_array": asoc, "12_date": date, "13_xml": xml, "14_byteArray": ba,
        "15_vectorInt": vi, "16_vectorUInt": vu, "17_vectorDouble": vd, "18_vectorString": vs,
        "19_vectorPoint": vp, "20_dictionary": dict, "22_ref_string": "String", "23_ref_array": ar,
        "24_ref_date": date, "25_ref_byteArray": ba, "26_ref_vectorInt": vi, "27_ref_vectorUInt": vu,
        "28_ref_vectorDouble": vd, "29_ref_vectorString": vs, "30_ref_dictionary": dict, "31_ref_xml": xml
      };
      me["33_me"] = me;
      return me;
    }

    // A text of a value that two equal values share.
    private static function describe(v:*):String {
      if (v === undefined) return "undefined";
      if (v === null) return "null";
      if (v is Date) return "Date(" + v.time + ")";
      if (v is XML) return "XML(" + v.toXMLString() + ")";
      if (v is ByteArray) return "ByteArray(" + hex(v) + ")";
      if (v is Point) return "Point(" + v.x + "," + v.y + ")";
      if (v is Array || v is Vector.<*> || v is Vector.<int> || v is Vector.<uint> || v is Vector.<Number>) {
        var parts:Array = [];
        for (var k:String in v) parts.push(k + ":" + describe(v[k]));
        return getQualifiedClassName(v) + "[" + parts.join(",") + "]";
      }
      if (v is Dictionary) {
        var pairs:Array = [];
        for (var key:* in v) pairs.push(key + "=" + describe(v[key]));
        pairs.sort();
        return "Dictionary{" + pairs.join(",") + "}";
      }
      if (typeof v == "object") {
        var members:Array = [];
        for (var name:String in v) members.push(name + ":" + describe(v[name]));
        members.sort();
        return "{" + members.join(",") + "}";
      }
      return typeof v + "(" + v + ")";
    }

    private static function roundTrip(v:*, encoding:uint):* {
      var b:ByteArray = written(v, encoding);
      b.position = 0;
      return b.readObject();
    }

    private static function written(v:*, encoding:uint):ByteArray {
      var b:ByteArray = new ByteArray();
      b.objectEncoding = encoding;
      b.writeObject(v);
      return b;
    }

    private static function bytes(list:Array):ByteArray {
      var b:ByteArray = new ByteArray();
      for each (var n:int in list) b.writeByte(n);
      b.position = 0;
      return b;
    }

    private static function hex(b:ByteArray):String {
      var out:Array = [];
      for (var i:int = 0; i < b.length; i++) out.push((b[i] < 16 ? "0" : "") + b[i].toString(16).toUpperCase());
      return out.join(" ");
    }
  }
}

class AmfPoint {
  public var x:int;
  public function AmfPoint(x:int = 0) {
    this.x = x;
  }
}

class AmfItem {
  public var name:String;
  private var _v:int;
  public function get v():int {
    return _v;
  }
  public function set v(value:int):void {
    _v = value;
  }
  public function get ro():int {
    return 7;
  }
}

class AmfBadSetter {
  public var a:int;
  public var c:int;
  public function get b():int {
    return 2;
  }
  public function set b(value:int):void {
    throw new Error("no b\rhere");
  }
}
