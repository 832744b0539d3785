package {
  import flash.display.Sprite;

  // The prototype functions of String, Number, int, uint and Boolean, reached
  // as functions with an explicit receiver: they name their own class inside
  // (conversion, the prototype-object answer, the receiver check).
  public class PrototypeFunctions extends Sprite {
    private function run(f:Function, receiver:*, ...args):String {
      try {
        return String(f.apply(receiver, args));
      } catch (e:Error) {
        return "#" + e.errorID + " " + e.message;
      }
      return "";
    }

    public function PrototypeFunctions() {
      var s:Object = String.prototype;
      trace("String", run(s.charAt, "xyz", 1), run(s.charCodeAt, 12, 0), run(s.concat, 7, "a", 8), run(s.indexOf, "abcabc", "c", 3),
            run(s.slice, true, 1, 3), run(s.toUpperCase, "ab"), run(s.split, "a,b", ",").length);
      trace("String receivers", run(s.toString, "xyz"), "[" + run(s.toString, String.prototype) + "]", run(s.valueOf, "v"),
            run(s.toString, 5));
      trace(run(s.valueOf, {}));
      var n:Object = Number.prototype;
      trace("Number", run(n.toFixed, 5, 2), run(n.toExponential, "1234", 1), run(n.toPrecision, 123.456, 4), run(n.toPrecision, 0.5),
            run(n.toString, 255, 16), run(n.toLocaleString, 7), run(n.valueOf, 3.5), run(n.toString, Number.prototype),
            run(n.valueOf, Number.prototype));
      trace(run(n.toString, "5"));
      trace(run(n.valueOf, true));
      var i:Object = int.prototype;
      trace("int", run(i.toFixed, 5, 1), run(i.toExponential, 250, 1), run(i.toPrecision, 7), run(i.toPrecision, 1234, 2),
            run(i.toString, 255, 2), run(i.valueOf, 9), run(i.toString, int.prototype), run(i.valueOf, int.prototype),
            run(i.toLocaleString, 3));
      trace(run(i.toString, 1.5));
      trace(run(i.valueOf, "9"));
      var u:Object = uint.prototype;
      trace("uint", run(u.toFixed, 4294967295, 1), run(u.toString, 1.5), run(u.toString, -2, 16), run(u.valueOf, 4), run(u.toString, uint.prototype),
            run(u.valueOf, uint.prototype));
      trace(run(u.toString, "1"));
      trace(run(u.valueOf, -1));
      var b:Object = Boolean.prototype;
      trace("Boolean", run(b.toString, true), run(b.valueOf, false), run(b.toString, Boolean.prototype), run(b.valueOf, Boolean.prototype));
      trace(run(b.toString, 1));
      trace(run(b.valueOf, "true"));
      // Through a value typed Object, the call finds the prototype function.
      var anyString:Object = "hello", anyNumber:Object = 2.5, anyInt:Object = 12;
      trace("dynamic", anyString.public::charAt(1), anyNumber.public::toFixed(3), anyInt.public::toString(16),
            String.prototype.public::substr.call("abcdef", -3, 2));
    }
  }
}
