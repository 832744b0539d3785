package {
  import flash.display.Sprite;

  // A string grown by String.fromCharCode and cut back by substring 200,000
  // times, then searched with indexOf 200,000 times, with typed locals as a
  // compiler keeps them. Prints "strings 1000 200000".
  public class Strings extends Sprite {
    public function Strings() {
      var t:String = "";
      for (var i:int = 0; i < 200000; i++) {
        t += String.fromCharCode(97 + i % 26);
        if (t.length > 1000) t = t.substring(500);
      }
      var c:int = 0;
      for (var k:int = 0; k < 200000; k++) {
        if (t.indexOf("xyz", k % 400) >= 0) c++;
      }
      trace("strings " + t.length + " " + c);
    }
  }
}
