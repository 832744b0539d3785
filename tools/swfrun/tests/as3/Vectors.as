package {
  import flash.display.Sprite;

  // Vector objects and natives: defaults, the fixed flag, index rules,
  // coercing writes, the walks, concat order and the conversion call.
  public class Vectors extends Sprite {
    private static function attempt(label:String, f:Function):void {
      try {
        trace(label, f());
      } catch (e:Error) {
        trace(label, "threw", e.errorID, e.message);
      }
    }

    public function Vectors() {
      var n:Vector.<Number> = new Vector.<Number>(2);
      var s:Vector.<String> = new Vector.<String>(2);
      var b:Vector.<Boolean> = new Vector.<Boolean>(2);
      trace("defaults", n[0], n[1], s[0], s[1], b[0], b.length);
      trace("empty pop", new Vector.<int>().pop(), new Vector.<String>().pop());
      var f:Vector.<int> = new Vector.<int>(3, true);
      trace("fixed", f.fixed, f.length, f.join());

      // The fixed-flag matrix.
      attempt("fixed push()", function():* { return f.push(); });
      attempt("fixed unshift()", function():* { return f.unshift(); });
      attempt("fixed length=3", function():* { f.length = 3; return f.length; });
      attempt("fixed pop", function():* { return f.pop(); });
      attempt("fixed shift", function():* { return f.shift(); });
      attempt("fixed insertAt", function():* { f.insertAt(0, 1); return f.length; });
      attempt("fixed removeAt", function():* { return f.removeAt(0); });
      attempt("fixed splice(0, 1)", function():* { return f.splice(0, 1).length + " left " + f.length; });
      f[0] = 5; f[1] = 7;
      attempt("fixed reverse", function():* { return f.reverse().join(); });
      attempt("fixed sort", function():* { return f.sort(16).join(); });
      attempt("fixed write at length", function():* { f[f.length] = 1; return f.length; });
      attempt("fixed concat()", function():* { var c:Vector.<int> = f.concat(); return c.fixed + " " + c.join(); });
      attempt("fixed concat(w)", function():* { return f.concat(new <int>[1]); });
      f.fixed = false;
      trace("unfixed push", f.push(9), f.join());

      // Writes at the length and past it.
      var w:Vector.<int> = new <int>[1, 2, 3];
      w[3] = 4;
      trace("write at length", w.length, w.join());
      attempt("write at length + 1", function():* { w[5] = 6; return w.length; });
      attempt("read past end", function():* { return w[4]; });
      var sw:Vector.<*> = new Vector.<*>();
      sw.push(undefined);
      var iw:Vector.<int> = new <int>[1];
      iw[0] = null;
      trace("coerced writes", sw[0], iw[0]);
      var x:Vector.<int> = new Vector.<int>();
      x.push("12", 3.9, true);
      trace("coerced push", x.join());

      // removeAt, splice, slice.
      var r:Vector.<int> = new <int>[1, 2, 3];
      attempt("removeAt 5", function():* { return r.removeAt(5); });
      trace("removeAt -1", r.removeAt(-1), r.join());
      r = new <int>[1, 2, 3];
      trace("removeAt -10", r.removeAt(-10), r.join());
      var sp:Vector.<int> = new <int>[1, 2, 3, 4];
      trace("splice(1, -1)", sp.splice(1, -1).join(), sp.join());
      sp = new <int>[1, 2, 3, 4];
      trace("splice insert", sp.splice(-1, 0, 8, "9").join(), sp.join());
      trace("slice", new <int>[1, 2, 3, 4].slice(-3, -1).join(), new <int>[1, 2].slice(NaN).join());

      // join and the searches.
      var js:Vector.<String> = new Vector.<String>();
      js.push(null, "a");
      trace("join", js.join(), js.join(null), js.toString(), String(new <int>[1, 2]));
      var q:Vector.<int> = new <int>[5, 6, 5, 7];
      trace("indexOf", q.indexOf(5), q.indexOf(5, 1), q.indexOf(5, -1), q.indexOf(9));
      trace("lastIndexOf", q.lastIndexOf(5), q.lastIndexOf(5, 1), q.lastIndexOf(7, -2));

      // Callbacks.
      trace("map", q.map(function(e:int, i:int, v:*):int { return e * 2; }).join());
      trace("map null", new <uint>[1, 2, 3].map(null).join());
      trace("filter", q.filter(function(e:int, i:int, v:*):Boolean { return e != 5; }).join());
      var calls:int = 0;
      trace("every", q.every(function(e:int, i:int, v:*):Boolean { calls++; return e == 6; }), calls);
      trace("some", q.some(function(e:int, i:int, v:*):Boolean { return e == 7; }));
      var seen:Array = [];
      q.forEach(function(e:int, i:int, v:*):void { if (i == 0) v.push(1); seen.push(e); });
      trace("forEach", seen.join(), q.length);
      var p:Vector.<int> = new <int>[1, 2, 3, 4];
      attempt("popping map", function():* { return p.map(function(e:int, i:int, v:*):int { v.pop(); return e; }); });

      // sort.
      var so:Vector.<int> = new <int>[3, 1, 2];
      trace("sort", so.sort(function(a:int, b:int):Number { return a - b; }).join());
      trace("sort RETURNINDEXEDARRAY", new <int>[3, 1, 2].sort(8).join());
      trace("sort UNIQUESORT", new <int>[2, 1, 2].sort(4).join(), new <int>[2, 1, 3].sort(4).join());
      var st:Vector.<String> = new <String>["b", "C", "a"];
      trace("sort strings", st.sort(0).join(), st.sort(1).join(), st.sort(2).join());

      // concat order and classes.
      var cv:Vector.<int> = new <int>[1];
      trace("concat", cv.concat(new <int>[2, 3], new <int>[4]).join());
      attempt("concat null", function():* { return cv.concat(null); });
      attempt("concat uint", function():* { return cv.concat(new <uint>[1]); });

      // Names that are not exact indices.
      var ni:Vector.<int> = new <int>[1, 2, 3];
      attempt("read 1.5", function():* { return ni["1.5"]; });
      attempt("read -1", function():* { return ni["-1"]; });
      attempt("write 1.5", function():* { ni["1.5"] = 1; return ni.length; });
      attempt("write -1", function():* { ni["-1"] = 1; return ni.length; });
      attempt("write abc", function():* { ni["abc"] = 1; return ni.length; });
      Object.prototype["-0.5"] = "from prototype";
      attempt("read -0.5", function():* { return ni["-0.5"]; });
      delete Object.prototype["-0.5"];
      trace("has", ni.hasOwnProperty("2"), ni.hasOwnProperty("3"), ni.hasOwnProperty("2.5"), "1" in ni);
      var names:Array = [];
      for (var k:String in ni) names.push(k);
      trace("for-in", names.join(), delete ni[0], ni[0]);

      // Script code run by a native changes the same vector.
      var re:Vector.<String> = new <String>["a"];
      var meddler:Object = {toString: function():String { re.push("x"); re.shift(); re.splice(0, 0, "y"); return "m"; }};
      re.push(meddler);
      trace("re-entrant push", re.join());
      var ro:Vector.<*> = new Vector.<*>();
      ro.push({toString: function():String { ro.pop(); return "t"; }}, 2, 3);
      trace("re-entrant join", ro.join(), ro.length);
      var iv:Vector.<int> = new <int>[1];
      iv[0] = {valueOf: function():int { iv.push(5); return 9; }};
      trace("re-entrant write", iv.join());
      var rs:Vector.<int> = new <int>[3, 1, 2];
      rs.sort(function(a:int, b:int):Number { rs.push(0); rs.pop(); return a - b; });
      trace("re-entrant sort", rs.join());
      var cs:Vector.<String> = new <String>["a"];
      var cw:Vector.<*> = new Vector.<*>();
      cw.push({toString: function():String { cw.pop(); cs.push("z"); return "q"; }}, "r");
      trace("re-entrant concat", cs.concat(cw).join(), cs.join(), cw.length);
      var src:Array = [];
      src.push({valueOf: function():int { src.pop(); return 7; }}, 8);
      trace("re-entrant convert", Vector.<int>(src).join());
      var ru:Vector.<int> = new <int>[1, 2];
      attempt("unshift fixed by its argument", function():* {
        return ru.unshift({valueOf: function():int { ru.fixed = true; return 0; }});
      });
      trace("after", ru.join(), ru.fixed);

      // Untyped calls reach the prototype functions.
      var u:* = new <int>[3, 1];
      trace("prototype", u.push(2), u.join(), u.toString(), u.sort(16).join(), u.slice().length, u.lastIndexOf(3),
            u.splice(0, 1, 9).join(), u.join("-"), u.concat(new <int>[4]).join(), u.indexOf(9));
      trace("prototype names", Vector.<int>.prototype.propertyIsEnumerable("push"), "join" in Vector.<int>.prototype);
      attempt("prototype join on an Array", function():* { return Vector.<int>.prototype.join.call([1, 2]); });
      var nested:Vector.<Vector.<int>> = new Vector.<Vector.<int>>();
      nested.push(new <int>[1, 2]);
      trace("nested", nested.length, nested[0].join(), nested[0] is Vector.<int>);

      // The conversion call.
      var conv:Vector.<int> = Vector.<int>([1, "2", 3.7]);
      trace("convert", conv.join(), conv.length);
      trace("convert same", Vector.<int>(conv) === conv, Vector.<int>(new <uint>[1]) === conv);
      var any:Vector.<*> = new Vector.<*>();
      any.push(1, null);
      var strs:Vector.<String> = Vector.<String>(any);
      trace("convert strings", strs[0] === "1", strs[1]);
      var V:Class = Vector.<int>;
      attempt("convert ()", function():* { return V(); });
      attempt("convert (1, 2)", function():* { return V(1, 2); });
      attempt("convert 5", function():* { return Vector.<int>(5); });

      // Lengths past the cap.
      attempt("huge length", function():* { return new Vector.<int>(4294967295).length; });
      attempt("huge hint", function():* { return Vector.<int>({length: 0x7fffffff}).length; });
      attempt("set length", function():* { var h:Vector.<int> = new Vector.<int>(); h.length = 0x10000000; return h.length; });
      var big:Vector.<Number> = new Vector.<Number>(5);
      trace("grown", big.length, big.join());
    }
  }
}
