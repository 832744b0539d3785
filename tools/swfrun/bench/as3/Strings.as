package {
  import flash.display.Sprite;

  // String building, slicing and searching.
  public class Strings extends Sprite {
    public function Strings() {
      var t:String = "";
      for (var i:int = 0; i < 200000; i++) {
        t += String.fromCharCode(97 + i % 26);
        if (t.length > 1000) t = t.substring(500);
      }
      var c:int = 0;
      for (var k:int = 0; k < 200000; k++) if (t.indexOf("xyz", k % 400) >= 0) c++;
      trace("strings " + t.length + " " + c);
    }
  }
}
