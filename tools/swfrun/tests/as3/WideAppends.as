package {
  import flash.display.Sprite;

  // Narrow pieces appended one by one onto a text that holds a wide unit.
  public class WideAppends extends Sprite {
    public function WideAppends() {
      var s:String = "\u3042";
      for (var i:int = 0; i < 20000; ++i) s += String.fromCharCode(97 + i % 26);
      trace("appended", s.length, s.charCodeAt(0), s.substr(1, 5), s.substr(-3));
      var t:String = "x";
      t += "\u3044";
      for (i = 0; i < 20000; ++i) t += "y";
      trace("widened", t.length, t.charCodeAt(1), t.substr(-2));
    }
  }
}
