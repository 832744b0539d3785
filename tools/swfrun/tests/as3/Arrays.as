package {
  import flash.display.Sprite;

  // Array construction, element names, holes and sorting; built at SWF 10,
  // 11, 12 and 13, where the numeric order and compare results differ.
  public class Arrays extends Sprite {
    public function Arrays() {
      construction();
      holes();
      names();
      sorting();
      badInput();
    }

    private function attempt(label:String, f:Function):void {
      try {
        trace(label, f());
      } catch (e:Error) {
        trace(label, e.name, e.errorID);
      }
    }

    private function construction():void {
      trace(new Array(3).length, new Array(4294967295).length);
      attempt("3.5", function():* { return new Array(3.5).length; });
      attempt("-1", function():* { return new Array(-1).length; });
      attempt("2^32", function():* { return new Array(4294967296).length; });
    }

    private function holes():void {
      var a:Array = [1, 2];
      a.length = 4;
      a.reverse();
      trace(a.length, 0 in a, 2 in a, a[2]);
      var c:Array = [1].concat(new Array(2), [4]);
      trace(c.length, 1 in c, 2 in c, c[3]);
      Array.prototype[1] = "x";
      var p:Array = [0];
      p.length = 3;
      trace(p.join("-"), p.slice(0, 3).join("-"), p.slice(0, 3).hasOwnProperty(1));
      delete Array.prototype[1];
      trace([1, 2, 3].slice(NaN, 2).join(), ["b"].splice(0, -5, "a").length);
      var s:Array = ["b"];
      s.splice(0, -5, "a");
      trace(s.join());
      trace([NaN].indexOf(NaN), [1, 2, 1, 3].lastIndexOf(1, -2));
    }

    private function names():void {
      var a:Array = [0, 1, 2, 3];
      trace(a["+3"], a["03"], a["3.0"], a.length);
      // Only the canonical decimal form names an element.
      var holes:Array = [];
      holes[3] = "three";
      holes[7] = "seven";
      trace(holes[3], holes[7], holes.hasOwnProperty("3"), holes.hasOwnProperty("+3"), holes.hasOwnProperty("03"),
            holes.hasOwnProperty("07"), holes["+7"]);
      a["4294967295"] = "d";
      a["3.0"] = "n";
      trace(a.length, a.hasOwnProperty("4294967295"), a.hasOwnProperty("3.0"));
    }

    private function sorting():void {
      trace([3, undefined, 1, 2].sort().join(), [3, undefined, 1, 2].sort(Array.DESCENDING).join());
      trace([10, 9, 1].sort().join(), [10, 9, 1].sort(Array.NUMERIC).join());
      trace([200000000, -100000000, 5].sort(Array.NUMERIC).join());
      trace([1, 3, 2].sort(function(x:*, y:*):Number { return x < y ? -0.5 : 0.5; }).join());
      trace(["a", "b", "c", "d"].sort(function(x:*, y:*):Number { return 0; }).join());
      trace([1, 2, 1].sort(Array.UNIQUESORT), [2, 3, 1].sort(Array.RETURNINDEXEDARRAY).join());
      attempt("sort(null, 16)", function():* { return [1, 2].sort(null, 16); });
      attempt("[1].sort(null, 16)", function():* { return [1].sort(null, 16).join(); });
      var people:Array = [{n: "b", a: 2}, {n: "a", a: 2}, {n: "c", a: 1}];
      people.sortOn(["a", "n"], [Array.NUMERIC, 0]);
      var order:Array = [];
      for each (var o:Object in people) order.push(o.n);
      trace(order.join());
    }

    private function badInput():void {
      var a:Array = [1];
      a[0] = a;
      attempt("String(a)", function():* { return String(a); });
      var seed:uint = 7;
      var r:Array = [];
      for (var i:int = 0; i < 50; i++) r.push(i);
      r.sort(function(x:*, y:*):Number { seed = seed * 1103515245 + 12345; return int(seed >> 16) % 3 - 1; });
      var sum:int = 0;
      for each (var v:int in r) sum += v;
      trace(r.length, sum);
      var m:Array = [5, 4, 3, 2, 1];
      m.sort(function(x:*, y:*):Number { m.push(9); m.splice(0, 1); return x - y; });
      trace(m.length);
    }
  }
}
