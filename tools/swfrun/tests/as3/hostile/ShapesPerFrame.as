package {
  import flash.display.Shape;
  import flash.display.Sprite;
  import flash.events.Event;

  // Twenty thousand drawn shapes added to the stage on every frame.
  public class ShapesPerFrame extends Sprite {
    private var frames:int = 0;
    public function ShapesPerFrame() {
      addEventListener(Event.ENTER_FRAME, add);
    }
    private function add(e:Event):void {
      for (var i:int = 0; i < 20000; ++i) {
        var s:Shape = new Shape();
        s.graphics.beginFill(0xFF0000);
        s.graphics.drawRect(i % 100, i / 100, 4, 4);
        s.graphics.endFill();
        addChild(s);
      }
      trace("frame", ++frames, numChildren);
    }
  }
}
