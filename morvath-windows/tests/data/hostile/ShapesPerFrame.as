package {
  import flash.display.Shape;
  import flash.display.Sprite;
  import flash.events.Event;

  // Every frame adds 20,000 more small squares to the stage, each at its own
  // place, and never removes one.
  public class ShapesPerFrame extends Sprite {
    private var made:int = 0;

    public function ShapesPerFrame() {
      addEventListener(Event.ENTER_FRAME, addShapes);
    }

    private function addShapes(e:Event):void {
      for (var i:int = 0; i < 20000; ++i) {
        var s:Shape = new Shape();
        s.graphics.beginFill(0x3060c0);
        s.graphics.drawRect(0, 0, 4, 4);
        s.graphics.endFill();
        s.x = made % 317;
        s.y = made % 233;
        addChild(s);
        ++made;
      }
    }
  }
}
