package {
  import flash.display.Sprite;
  import flash.events.Event;

  // Writing an attribute wildcard where no attribute exists ends the running
  // script with an error scripts cannot catch; the player goes on to the
  // next frame.
  public class XmlAttributeWildcard extends Sprite {
    public function XmlAttributeWildcard() {
      addEventListener(Event.ENTER_FRAME, nextFrame);
      trace("before");
      var x:XML = new XML("<x/>");
      try {
        x.@* = "v";
      } catch (e:*) {
        trace("caught", e);
      }
      trace("after");
    }

    private function nextFrame(e:Event):void {
      removeEventListener(Event.ENTER_FRAME, nextFrame);
      trace("next frame");
    }
  }
}
