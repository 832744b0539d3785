package {
  import flash.display.DisplayObject;
  import flash.display.Loader;
  import flash.display.Sprite;
  import flash.events.Event;
  import flash.events.IOErrorEvent;
  import flash.net.URLRequest;

  // Each copy loads its own file into a Loader of its own once it sits in
  // its parent's Loader: without a bound the copies nest for ever.
  public class SelfLoadUrl extends Sprite {
    private var loader:Loader = new Loader();

    public function SelfLoadUrl() {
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
      loader.contentLoaderInfo.addEventListener(IOErrorEvent.IO_ERROR, function(e:IOErrorEvent):void {
        trace("refused below level " + level + ": " + e.text);
      });
      loader.load(new URLRequest(loaderInfo.url));
    }
  }
}
