package {
  import flash.display.Sprite;

  // RegExp objects: flags, construction, exec and test with lastIndex.
  public class RegExps extends Sprite {
    private function show(a:Object):String {
      if (a == null) return "null";
      var out:String = "[";
      for (var i:int = 0; i < a.length; i++) out += (i > 0 ? "," : "") + (a[i] === undefined ? "undefined" : "'" + a[i] + "'");
      return out + "]";
    }

    public function RegExps() {
      var all:RegExp = new RegExp("a", "gimsx");
      trace("flags", all.global, all.ignoreCase, all.multiline, all.dotall, all.extended, all);
      var caps:RegExp = new RegExp("a", "GIMgg");
      trace("caps", caps.global, caps.ignoreCase, caps);
      var g:RegExp = /b/g;
      g.lastIndex = 2;
      var copy:RegExp = new RegExp(g);
      trace("copy", copy.source, copy.global, copy.lastIndex, copy === g);
      try {
        new RegExp(g, "i");
      } catch (e:TypeError) {
        trace(e.errorID, e.message);
      }
      trace("undefined flags", new RegExp(g, undefined).global);
      trace("identity", RegExp(g) === g, RegExp("x").source);
      try {
        var R:Class = RegExp;
        R(g, "i");
      } catch (e:TypeError) {
        trace("call with flags", e.errorID);
      }
      var empty:RegExp = new RegExp();
      var m:Object = empty.exec("xyz");
      trace("empty", "[" + empty.source + "]", empty, m.index, show(m));
      var bad:RegExp = new RegExp("(a");
      trace("unbalanced", bad.exec("aaa"), bad.test("a"), "aaa".replace(bad, "b"), "a(a".search(bad));
      var gx:RegExp = /a/g;
      trace("global", gx.exec("xa").index, gx.lastIndex, gx.exec("xa"), gx.lastIndex, gx.test("aaa"), gx.lastIndex);
      trace("null", show(/nul+/.exec(null)), /^null$/.test(null));
      var pair:String = "x" + String.fromCharCode(0xD83D, 0xDE00) + "y";
      var y:RegExp = /y/g;
      trace("pair", /y/.exec(pair).index);
      y.lastIndex = 2;
      var found:Object = y.exec(pair);
      trace("inside pair", found.index, y.lastIndex);
      var named:Object = /(?<first>a)|(?<second>b)/.exec("b");
      trace("groups", show(named), named.first === "", named.second, named[1] === undefined);
      var p:Object = /(?P<word>\w+)/.exec("hi there");
      trace("P name", p.word, typeof p.index, p.input);
      var big:RegExp = /a/g;
      big.lastIndex = -1;
      trace("lastIndex -1", big.lastIndex, big.test("aaa"), big.lastIndex);
      trace("dup names", new RegExp("(?<n>a)(?<n>b)").test("ab"));
      trace("ecma", /\u0041/.test("A"), /\x41/.test("A"), /[]/.test("a"), /(a)?\1b/.test("b"), /a$/.test("a\n"));
      trace("multiline", /a$/m.test("a\n"), /a.b/s.test("a\nb"), /a.b/.test("a\nb"), /A B/ix.test("ab"));
      var thrower:Object = {toString: function():String { throw new Error("bad source"); }};
      try {
        new RegExp(thrower);
      } catch (e:Error) {
        trace("source threw", e.message);
      }
      var reentrant:Object = {toString: function():String { return "[" + Reentrant.made.source + "]"; }};
      trace("convert first", new Reentrant(reentrant).source);
      try {
        var s:String = "";
        for (var i:int = 0; i < 30; i++) s += "a";
        s += "b";
        trace(/(a+)+$/.test(s));
      } catch (e:Error) {
        trace("limit", e.errorID, e.message);
      }
    }
  }
}

import flash.display.Sprite;

// A RegExp whose pattern's toString reads the RegExp under construction.
class Reentrant extends RegExp {
  public static var made:Reentrant;
  public function Reentrant(pattern:*) {
    made = this;
    super(pattern);
  }
}
