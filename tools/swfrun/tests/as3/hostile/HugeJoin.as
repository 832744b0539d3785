package {
  import flash.display.Sprite;

  // The text of a billion-element array.
  public class HugeJoin extends Sprite {
    public function HugeJoin() {
      try {
        var joined:String = new Array(1000000000).join("x");
        trace("joined", joined.length);
      } catch (e:Error) {
        trace("join", e.errorID);
      }
    }
  }
}
