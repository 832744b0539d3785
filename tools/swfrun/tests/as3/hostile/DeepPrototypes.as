package {
  import flash.display.Sprite;

  // A million objects, each the prototype of the next.
  public class DeepPrototypes extends Sprite {
    public function DeepPrototypes() {
      var o:Object = {};
      for (var i:int = 0; i < 1000000; ++i) {
        var f:Function = function():void {};
        f.prototype = o;
        o = new f();
      }
      trace("chained", i);
    }
  }
}
