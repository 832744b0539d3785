package {
  import flash.display.Sprite;

  // A vector grown one element at a time to a hundred million.
  public class VectorGrow extends Sprite {
    public function VectorGrow() {
      var v:Vector.<int> = new Vector.<int>();
      for (var i:int = 0; i < 100000000; ++i) v.push(i);
      trace("grown", v.length);
    }
  }
}
