package {
  import flash.display.Sprite;

  // Vectors whose length a script sets far past what a player can give.
  public class VectorHuge extends Sprite {
    public function VectorHuge() {
      try {
        var v:Vector.<int> = new Vector.<int>(1000000000);
        trace("made", v.length);
      } catch (e:Error) {
        trace("new", e.errorID);
      }
      var w:Vector.<Number> = new Vector.<Number>();
      try {
        w.length = 100000000;
        trace("length", w.length);
      } catch (e:Error) {
        trace("length", e.errorID);
      }
      trace("still", w.length);
    }
  }
}
