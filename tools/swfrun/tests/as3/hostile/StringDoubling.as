package {
  import flash.display.Sprite;

  // A string doubled until something refuses it.
  public class StringDoubling extends Sprite {
    public function StringDoubling() {
      var s:String = "x";
      try {
        for (var i:int = 0; i < 40; ++i) s += s;
        trace("doubled", s.length);
      } catch (e:Error) {
        trace("doubling", e.errorID, s.length);
      }
    }
  }
}
