package {
  import flash.display.Sprite;
  import flash.utils.escapeMultiByte;
  import flash.utils.unescapeMultiByte;

  // The global functions: URI and escape codings, number parsing and tests,
  // isXMLName.
  public class TopLevel extends Sprite {
    private function attempt(f:Function, text:*):String {
      try {
        return f(text);
      } catch (e:URIError) {
        return "#" + e.errorID + " " + e.message;
      }
      return "";
    }

    private function codes(s:String):String {
      var out:Array = [];
      for (var i:int = 0; i < s.length; i++) out.push(s.charCodeAt(i).toString(16));
      return out.join(" ");
    }

    public function TopLevel() {
      var wide:String = "\u20ac".substr(1) + "\u00e9";  // é in a wide string
      var nothing:String = null;
      // Lone surrogates cannot be written in the movie's UTF-8 strings.
      var high:String = String.fromCharCode(0xD800), low:String = String.fromCharCode(0xDC00);
      trace("encodeURI", encodeURI("a b#c"), encodeURIComponent("a b#c"), encodeURIComponent("\u00e9"), encodeURIComponent(wide),
            encodeURI("\u20ac\ud83d\ude00"), encodeURI(nothing), encodeURI());
      trace(attempt(encodeURI, high + "x"), attempt(encodeURIComponent, "x" + low), attempt(encodeURI, low + high));
      trace("decodeURI", decodeURI("%41%2f"), decodeURIComponent("%41%2f"), decodeURI("%C3%A9"), codes(decodeURI("%E2%82%AC%F0%9F%98%80")),
            decodeURI("%23%3B%20"), decodeURIComponent("%23%3B"));
      for each (var bad:String in ["%", "%4", "%G1", "%80", "%C3", "%C3%41", "%F8%80%80%80", "%E2%82", low, "%41" + high, "%" + high + low])
        trace(" ", escape(bad), attempt(decodeURI, bad));
      trace(attempt(decodeURIComponent, "%C3"));
      trace("escape", escape("a b+\u00e9"), escape("\u20ac@*_+-./"), escape(nothing), escape("\ud83d\ude00"));
      trace("unescape", unescape("%41%u0042%zz%u12"), unescape("%u20AC%e9"), unescape("%+41"), unescape("%u00"), unescape("100%"));
      trace("escapeMultiByte", escapeMultiByte("a b"), escapeMultiByte("\u00e9"), escapeMultiByte("x\u0000yz"), escapeMultiByte(high), escapeMultiByte(nothing));
      trace("unescapeMultiByte", unescapeMultiByte("%C3%A9x"), codes(unescapeMultiByte("%FF")), unescapeMultiByte("a%zzb"),
            unescapeMultiByte("a%4"), codes(unescapeMultiByte("%E2%82%AC%C3")), unescapeMultiByte("ab\u0000cd"),
            codes(unescapeMultiByte("%41" + high + "b")), codes(unescapeMultiByte("%4\ud83d\ude00b")));
      trace("parseInt", parseInt("  -0x1F"), parseInt("0x1F", 10), parseInt("12abc"), parseInt("z", 36), parseInt("10", 1),
            parseInt("10", 37), parseInt("-0") === 0 && 1 / parseInt("-0") < 0, parseInt(""), parseInt("0x"), parseInt(nothing),
            parseInt("ff", 16), parseInt("0xff", 16), parseInt("11", -1), parseInt("777", 8), parseInt("+5"));
      trace("parseFloat", parseFloat("3.5e2xyz"), parseFloat("  -Infinity"), parseFloat("abc"), parseFloat(".5"), parseFloat(nothing),
            parseFloat("1e"), parseFloat());
      trace("isNaN", isNaN(), isNaN(NaN), isNaN(5), isNaN(Number("x")), isFinite(), isFinite(1 / 0), isFinite(5), isFinite(-Infinity));
      trace("isXMLName", isXMLName("a"), isXMLName("_a"), isXMLName("a-b.c"), isXMLName("a1"), isXMLName("\u00e9"),
            isXMLName("\u4e00\u0300\u00b7"), isXMLName("1a"), isXMLName("-a"), isXMLName("a:b"), isXMLName(""),
            isXMLName("a" + high), isXMLName("\ud800\udc00"), isXMLName(), isXMLName(null), isXMLName(5), isXMLName({toString: function():String { return "ok"; }}));
      try {
        isXMLName({toString: function():String { throw new ArgumentError("from toString", 9); }});
      } catch (e:ArgumentError) {
        trace("isXMLName passes on", e.errorID);
      }
    }
  }
}
