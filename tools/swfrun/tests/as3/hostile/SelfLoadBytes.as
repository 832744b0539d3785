package {
  import flash.display.DisplayObject;
  import flash.display.Loader;
  import flash.display.Sprite;
  import flash.events.Event;

  // Each copy loads its own bytes into a Loader of its own once it sits in
  // its parent's Loader: without a bound the copies nest for ever.
  public class SelfLoadBytes extends Sprite {
    private var loader:Loader = new Loader();

    public function SelfLoadBytes() {
      addChild(loader);
      if (parent != null) start(null);
      else addEventListener(Event.ADDED, start);
    }

    private function start(e:Event):void {
      if (e != null && e.target != this) return;
      removeEventListener(Event.ADDED, start);
      var level:int = 0;
      for (var up:DisplayObject = parent; up != null; up = up.parent) if (up is Loader) level++;
      trace("level " + level);
      loader.loadBytes(loaderInfo.bytes);
    }
  }
}
