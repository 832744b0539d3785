package {
  import flash.display.Sprite;

  // String natives: index rules, pieces, case, character codes, comparison.
  public class StringNatives extends Sprite {
    public function StringNatives() {
      var s:String = "abc";
      trace("charAt", "[" + s.charAt(-0.5) + "]", s.charAt(NaN), "[" + s.charAt(3) + "]", s.charAt(2.9));
      trace("charCodeAt", s.charCodeAt(0), s.charCodeAt(3), s.charCodeAt(-1));
      trace("indexOf", s.indexOf("", 10), s.indexOf("c", -5), s.indexOf("b", 2), s.indexOf(null), "aXbX".indexOf("X", 2));
      trace("lastIndexOf", s.lastIndexOf(""), s.lastIndexOf("a", -1), s.lastIndexOf("a", 0), "abab".lastIndexOf("ab", 1),
            "abab".lastIndexOf("ab"), s.lastIndexOf("b", NaN), s.lastIndexOf("a", -Infinity));
      var t:String = "abcd";
      trace("slice", t.slice(-2), "[" + t.slice(2, 1) + "]", t.slice(NaN), t.slice(1, -1), t.slice(-Infinity, Infinity));
      trace("substring", t.substring(3, 1), t.substring(1, NaN), t.substring(-1, 2), t.substring(2));
      trace("substr", t.substr(-3, 2), t.substr(0, -1), "[" + t.substr(1, -1) + "]", t.substr(1), "[" + t.substr(1, -0.5) + "]",
            t.substr(1, NaN) == "", t.substr(2, 100));
      var ff:String = String.fromCharCode(0xFF, 0x61);
      var up:String = ff.toUpperCase();
      trace("case", up.charCodeAt(0).toString(16), up.charAt(1), "MiXeD".toLowerCase(), "straße".toUpperCase().length);
      var codes:String = String.fromCharCode(65.7, -1);
      trace("fromCharCode", codes.length, codes.charCodeAt(0), codes.charCodeAt(1), "[" + String.fromCharCode() + "]");
      // One code, given as a Number, a negative Number, a wide unit and an object with valueOf.
      var k:int = 4;
      var code:Object = {valueOf: function():Number { return 0x263A; }};
      trace("fromCharCode one", String.fromCharCode(97 + k % 26), String.fromCharCode(65.7).charCodeAt(0),
            String.fromCharCode(-2).charCodeAt(0), String.fromCharCode(0x10041).charCodeAt(0),
            String.fromCharCode(code).charCodeAt(0), String.fromCharCode("66"));
      trace("localeCompare", "a".localeCompare("c"), "abc".localeCompare("ab"), "ab".localeCompare("abc"),
            "x".localeCompare("x"), "".localeCompare(), "q".localeCompare());
      var thrower:Object = {toString: function():String { throw new Error("no text"); }};
      try {
        trace(s.concat("d", thrower, "e"));
      } catch (e:Error) {
        trace("concat threw", e.message);
      }
      trace("concat", s.concat(1, null, undefined));
      trace("length", s.length, String.length, "".length);
      var S:Class = String;
      trace("String()", "[" + S() + "]", String(12), new String("x") == "x");
    }
  }
}
