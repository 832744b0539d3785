package {
  import flash.display.Sprite;

  // Arrays whose length a script sets past what memory holds: the length is
  // kept, the elements are not made.
  public class HugeArray extends Sprite {
    public function HugeArray() {
      var a:Array = new Array(4294967296);
      trace("length", a.length);
      var b:Array = new Array(4294967295);
      trace("length", b.length);
      b[4294967294] = "last";
      trace("last", b[4294967294], b.length);
      try {
        new Array(-1);
      } catch (e:RangeError) {
        trace("negative", e.errorID);
      }
    }
  }
}
