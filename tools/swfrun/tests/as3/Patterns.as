package {
  import flash.display.Sprite;

  // The String pattern methods: replace, search, split and match.
  public class Patterns extends Sprite {
    private function show(a:Object):String {
      if (a == null) return "null";
      var out:String = "[";
      for (var i:int = 0; i < a.length; i++) out += (i > 0 ? "," : "") + (a[i] === undefined ? "undefined" : "'" + a[i] + "'");
      return out + "]";
    }

    public function Patterns() {
      trace("literal", "a.b".replace(".", "$&"), "a.b".replace(/\./, "[$&]"), "aaa".replace("a", "b"), "abc".replace("", "-"));
      trace("fn text", "abc".replace("b", function(m:String, i:int, s:String):String { return m + i + s; }));
      trace("empty global", "abc".replace(/x*/g, "-"));
      trace("dollars", "abc".replace(/(b)/, "$2"), "abc".replace(/(b)/, "$1$1"), "abc".replace(/b/, "$0"),
            "abc".replace(/b/, "x$"), "abc".replace(/b/, "$$"), "abc".replace(/b/, "$`|$'"), "abc".replace(/b/, "$x"));
      var ten:RegExp = /(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)/;
      trace("two digits", "abcdefghij".replace(ten, "$10"), "abcdefghij".replace(/(a)/, "$10"), "ab".replace(/(a)/, "$01"));
      trace("fn groups", "ab".replace(/(x)?(b)/, function(...args):String { return args.length + ":" + args[1] + "|" + args[2] + "|" + args[3]; }));
      try {
        "abc".replace(/b/, function():String { throw new Error("from replacer"); });
      } catch (e:Error) {
        trace("replacer threw", e.message);
      }
      trace("end mend", "ab".replace(/$/, "!"), "ab".replace(/$/g, "!"), "".replace(/$/g, "!"));
      trace("global", "a1b22c".replace(/\d+/g, "#"), "aaa".replace(/a/, "b"));
      trace("split", show("a,b,,c".split(",")), show("a,b,c".split(",", 2)), show("abc".split("", 0)),
            show("abc".split("", -1)), show("".split("")), show("xundefinedy".split()), show("a1b".split(undefined)));
      trace("split re", show("a1b2c".split(/(\d)/)), show("a1b".split(/(x)?\d/)), show("abc".split(/x*/)),
            show("a1b2c3".split(/\d/, 2)), show("ab".split(new RegExp(""))));
      var pair:String = "x" + String.fromCharCode(0xD83D, 0xDE00) + "y";
      trace("split pairs", "x y".split("").length, pair.split("").length, pair.split("")[1].length);
      var g:RegExp = /b/g;
      g.lastIndex = 5;
      trace("search", "abcb".search(g), g.lastIndex, "a.c".search("."), "abc".search("z"), "aundefined".search());
      trace("match", show("a1b22".match(/\d+/g)), show("a1b2".match(/\d*/g)), "a1b2".match(/z/g).length, "abc".match(/z/));
      var one:Object = "xaby".match(/a(b)(c)?/);
      trace("match one", show(one), one.index, one.input);
      trace("match text", show("a.c".match(".")), show("1+1".match("1+")));
      var m:RegExp = /a/g;
      m.lastIndex = 3;
      "aaa".match(m);
      trace("match lastIndex", m.lastIndex);
    }
  }
}
