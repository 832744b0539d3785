package {
  import flash.display.Sprite;
  import flash.utils.Dictionary;

  // Proxy subclasses, Dictionary object keys, error objects and for-in over
  // a sparse array near the top of the index range.
  public class ProxyDictionary extends Sprite {
    public function ProxyDictionary() {
      proxies();
      dictionaries();
      errors();
      sparseWalk();
    }

    private function proxies():void {
      var g:* = new GetterOnly();
      trace(g.foo, g[3], g.@bar, g.attribute("bar"));
      try {
        g.foo = 1;
      } catch (e:Error) {
        trace(e.name, e.errorID);
      }
      var r:* = new Recorder();
      trace("x" in r, "missing" in r);
      trace(r.hello(1, 2));
      trace(delete r.x, delete r.y);
      var names:Array = [];
      for (var n:String in r) names.push(n);
      trace(names.join(","));
      var values:Array = [];
      for each (var v:* in r) values.push(v);
      trace(values.join(","));
      trace(r.log.join(" "));
      try {
        var u:* = new Unimplemented();
        u.anything;
      } catch (e2:Error) {
        trace(e2.errorID, e2.message);
      }
    }

    private function dictionaries():void {
      var d:Dictionary = new Dictionary();
      var a:Object = {toString: function():String { return "same"; }};
      var b:Object = {toString: function():String { return "same"; }};
      d[a] = 1;
      d[b] = 2;
      trace(d[a], d[b], d["same"]);
      d[a] = 3;
      d["same"] = "text";
      var keys:int = 0;
      var objectKeys:int = 0;
      for (var k:* in d) {
        keys++;
        if (k === a || k === b) objectKeys++;
      }
      trace(keys, objectKeys);
      var sum:int = 0;
      for each (var v:* in d) if (v is int) sum += v;
      trace(sum);
      trace(a in d, {} in d, "same" in d);
      trace(delete d[{}], delete d[a], a in d, d[a]);
      var weak:Dictionary = new Dictionary(true);
      weak[a] = "w";
      trace(weak[a], new Dictionary(false)[a]);
    }

    private function errors():void {
      var t:* = TypeError("called");
      trace(t is TypeError, t.message, t.errorID);
      var made:* = new RangeError("r", 5);
      trace(made is RangeError, made.errorID);
      trace(outer().getStackTrace());
    }

    private function outer():Error { return inner(); }
    private function inner():Error { return new Error("nested"); }

    private function sparseWalk():void {
      var a:Array = [];
      a[4294967294] = "last";
      a[5] = "five";
      a[4294967293] = "next to last";
      var names:Array = [];
      for (var n:String in a) names.push(n);
      trace(a.length, names.join(","));
      var values:Array = [];
      for each (var v:* in a) values.push(v);
      trace(values.join(","));
    }
  }
}

import flash.utils.Proxy;
import flash.utils.flash_proxy;

// Only reads are its own; writes reach Proxy's own setProperty.
class GetterOnly extends Proxy {
  override flash_proxy function getProperty(name:*):* {
    return (name is QName) + ":" + name.localName + (flash_proxy::isAttribute(name) ? "@" : "");
  }
  public function attribute(name:*):Boolean {
    return flash_proxy::isAttribute(name);
  }
}

// Every operation, recorded (dynamic: deletes reach a dynamic class only).
dynamic class Recorder extends Proxy {
  public var log:Array = [];
  private var items:Array = ["a", "b", "c"];

  override flash_proxy function hasProperty(name:*):Boolean {
    log.push("has " + (name is String) + " " + name);
    return name == "x";
  }
  override flash_proxy function callProperty(name:*, ...rest):* {
    return name.localName + "(" + rest.join(",") + ")";
  }
  override flash_proxy function deleteProperty(name:*):Boolean {
    log.push("delete " + name.localName);
    return name.localName == "x";
  }
  override flash_proxy function nextNameIndex(index:int):int {
    log.push("index " + index);
    return index < items.length ? index + 1 : 0;
  }
  override flash_proxy function nextName(index:int):String {
    return "n" + index;
  }
  override flash_proxy function nextValue(index:int):* {
    return items[index - 1];
  }
}

class Unimplemented extends Proxy {
}
