package {
  import flash.display.Sprite;

  // JSON over script values: declared variables and getters before dynamic
  // properties, toJSON methods of classes, script revivers and replacers,
  // and the errors a script catches.
  public class JsonClass extends Sprite {
    public function JsonClass() {
      trace(JSON.stringify(new JsonRecord()));
      var open:JsonOpenRecord = new JsonOpenRecord();
      open.extra = true;
      trace(JSON.stringify(open));
      trace(JSON.stringify([new JsonStamp(), {at: new JsonStamp()}]));
      var doubled:Object = JSON.parse('{"a": [1, {"b": 2.5}], "c": "x"}', function(k:*, v:*):* {
        return typeof v == "number" ? v * 2 : v;
      });
      trace(JSON.stringify(doubled));
      trace(JSON.stringify({a: 1, b: [true, null]}, function(k:String, v:*):* { return k == "a" ? undefined : v; }, "--"));
      for each (var bad:String in ["{", "[1] x", "\"\\ud800\""]) {
        try {
          JSON.parse(bad);
        } catch (e:SyntaxError) {
          trace("parse", e.errorID);
        }
      }
      var cyclic:Object = {};
      cyclic.self = [cyclic];
      try {
        JSON.stringify(cyclic);
      } catch (e:TypeError) {
        trace("cycle", e.errorID);
      }
      try {
        JSON.stringify(1, undefined);
      } catch (e:TypeError) {
        trace("replacer", e.errorID);
      }
      var deep:Array = [];
      for (var i:int = 0; i < 100000; ++i) deep = [deep];
      try {
        JSON.stringify(deep);
      } catch (e:Error) {
        trace("deep", e.errorID);
      }
      trace(JSON.stringify({shared: [cyclic.self.length, 4294967296, 0.1]}));
    }
  }
}

class JsonRecord {
  public var id:int = 7;
  private var hidden:int = 1;
  public function get size():int { return 3; }
  public function set onlyWritten(v:int):void {}
}

dynamic class JsonOpenRecord {
  public var id:String = "open";
}

class JsonStamp {
  public function toJSON(key:String):* { return "stamp " + key; }
}
