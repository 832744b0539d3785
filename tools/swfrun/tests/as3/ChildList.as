package {
  import flash.display.DisplayObject;
  import flash.display.Sprite;
  import flash.geom.Point;

  // The child list of a script sprite: insertion, removal, ranges, lookups,
  // reordering and swaps with their error numbers, in the order the checks
  // run; the container switches.
  public class ChildList extends Sprite {
    public function ChildList() {
      adding();
      removing();
      ranges();
      finding();
      reordering();
      swapping();
      underPoint();
      switches();
    }

    private function failure(action:Function):String {
      try {
        action();
      } catch (e:Error) {
        return e.name + " " + e.errorID + " " + e.message;
      }
      return "none";
    }

    private function names(c:Sprite):String {
      var out:Array = [];
      for (var i:int = 0; i < c.numChildren; i++) out.push(c.getChildAt(i).name);
      return out.join(",");
    }

    private function box(n:int):Sprite {
      var s:Sprite = new Sprite();
      for (var i:int = 0; i < n; i++) {
        var c:Sprite = new Sprite();
        c.name = "c" + i;
        s.addChild(c);
      }
      return s;
    }

    private function named(name:String):Sprite {
      var s:Sprite = new Sprite();
      s.name = name;
      return s;
    }

    private function adding():void {
      var s:Sprite = box(3);
      var x:Sprite = named("x");
      trace("addChildAt(n)", s.addChildAt(x, 3) == x, names(s));
      trace("addChildAt(n + 1)", failure(function():void { s.addChildAt(named("y"), 5); }), names(s));
      trace("addChildAt(-1)", failure(function():void { s.addChildAt(named("y"), -1); }));
      trace("addChild(stage)", failure(function():void { s.addChild(stage); }));
      trace("addChild(stage) at a bad index", failure(function():void { s.addChildAt(stage, 99); }));
      trace("addChild(this)", failure(function():void { s.addChild(s); }));
      var inner:Sprite = Sprite(s.getChildAt(0));
      trace("addChild(ancestor)", failure(function():void { inner.addChild(s); }));
      trace("addChild(null)", failure(function():void { s.addChild(null); }));
      s.addChild(s.getChildAt(0));
      trace("addChild of a child moves it last", names(s));
      s.addChildAt(s.getChildAt(3), 1);
      trace("addChildAt of a child moves it there", names(s));
      var other:Sprite = box(1);
      other.addChild(x);
      trace("a child added elsewhere leaves", names(s), names(other), x.parent == other);
    }

    private function removing():void {
      var s:Sprite = box(3);
      var c1:DisplayObject = s.getChildAt(1);
      trace("removeChild", s.removeChild(c1) == c1, names(s), c1.parent);
      trace("removeChild of a stranger", failure(function():void { s.removeChild(named("z")); }));
      trace("removeChild(null)", failure(function():void { s.removeChild(null); }));
      trace("removeChildAt(n)", failure(function():void { s.removeChildAt(2); }), names(s));
      trace("removeChildAt(0)", s.removeChildAt(0).name, names(s));
      s.addChild(c1);
      trace("a removed child comes back", names(s));
    }

    private function ranges():void {
      var empty:Sprite = new Sprite();
      trace("removeChildren() on empty", failure(function():void { empty.removeChildren(); }));
      trace("removeChildren(0, 0) on empty", failure(function():void { empty.removeChildren(0, 0); }));
      var five:Sprite = box(5);
      trace("removeChildren(2, 1)", failure(function():void { five.removeChildren(2, 1); }), names(five));
      trace("removeChildren(1, 99)", failure(function():void { five.removeChildren(1, 99); }), names(five));
      trace("removeChildren(5)", failure(function():void { five.removeChildren(5); }), names(five));
      five.removeChildren(1, 2);
      trace("removeChildren(1, 2)", names(five));
      five = box(5);
      five.removeChildren(1);
      trace("removeChildren(1)", names(five));
      five = box(5);
      five.removeChildren(-3);
      trace("removeChildren(-3)", five.numChildren);
      five = box(5);
      trace("removeChildren(-3, 2)", failure(function():void { five.removeChildren(-3, 2); }), names(five));
    }

    private function finding():void {
      var s:Sprite = box(2);
      var twin:Sprite = named("x");
      s.addChildAt(named("x"), 0);
      s.addChild(twin);
      s.addChild(named("X"));
      trace("getChildByName(x) is the first drawn", s.getChildByName("x") == s.getChildAt(0));
      trace("getChildByName(X) has its case", s.getChildByName("X") == s.getChildAt(4));
      trace("getChildByName(missing)", s.getChildByName("missing"));
      s.addChild(named("null"));
      trace("getChildByName(null)", s.getChildByName(null).name);
      trace("getChildIndex", s.getChildIndex(twin));
      trace("getChildIndex of a stranger", failure(function():void { s.getChildIndex(named("z")); }));
      trace("getChildIndex(null)", failure(function():void { s.getChildIndex(null); }));
      trace("getChildAt(-1)", failure(function():void { s.getChildAt(-1); }));
      trace("contains", s.contains(s), s.contains(twin), s.contains(named("z")), twin.parent.contains(s));
      trace("contains(null)", failure(function():void { s.contains(null); }));
    }

    private function reordering():void {
      var s:Sprite = box(4);
      s.setChildIndex(s.getChildAt(0), 2);
      trace("setChildIndex(c0, 2)", names(s));
      s.setChildIndex(s.getChildAt(0), 4);
      trace("setChildIndex(child, n)", names(s));
      trace("setChildIndex(child, n + 1)", failure(function():void { s.setChildIndex(s.getChildAt(0), 5); }));
      trace("setChildIndex of a stranger", failure(function():void { s.setChildIndex(named("z"), 0); }));
      trace("setChildIndex(null)", failure(function():void { s.setChildIndex(null, 0); }));
    }

    private function swapping():void {
      var s:Sprite = box(3);
      s.swapChildren(s.getChildAt(0), s.getChildAt(2));
      trace("swapChildren", names(s));
      s.swapChildrenAt(0, 1);
      trace("swapChildrenAt", names(s));
      var a:DisplayObject = s.getChildAt(0);
      trace("swapChildren(a, null)", failure(function():void { s.swapChildren(a, null); }));
      trace("swapChildren(stranger, null)", failure(function():void { s.swapChildren(named("z"), null); }));
      trace("swapChildren(null, a)", failure(function():void { s.swapChildren(null, a); }));
      trace("swapChildrenAt(0, 3)", failure(function():void { s.swapChildrenAt(0, 3); }), names(s));
    }

    // What is under a point is checked where shapes can be drawn; here only
    // the argument's rule and the stub's answer.
    private function underPoint():void {
      var holder:Sprite = box(2);
      trace("getObjectsUnderPoint(null)", failure(function():void { holder.getObjectsUnderPoint(null); }));
      trace("getObjectsUnderPoint of nothing drawn", holder.getObjectsUnderPoint(new Point(0, 0)).length);
      trace("areInaccessibleObjectsUnderPoint", holder.areInaccessibleObjectsUnderPoint(new Point(5, 5)));
    }

    private function switches():void {
      var outer:Sprite = box(1);
      trace("numChildren", outer.numChildren, "mouseChildren", outer.mouseChildren, "tabChildren", outer.tabChildren);
      outer.mouseChildren = false;
      outer.tabChildren = false;
      trace("switches off", outer.mouseChildren, outer.tabChildren);
    }
  }
}
