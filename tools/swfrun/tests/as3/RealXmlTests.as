package {
  import flash.display.Loader;
  import flash.display.Sprite;
  import flash.events.Event;
  import flash.system.ApplicationDomain;
  import flash.utils.ByteArray;

  // The XML tests of real movies embedded as binary data: each movie is
  // loaded from its bytes, one after the other, and its test classes are
  // reached through its domain. Last, a test whose loop never ends meets
  // the script time limit, and the next frame still runs.
  public class RealXmlTests extends Sprite {
    private var movies:Array = [["air", AirMovie], ["flex", FlexMovie], ["as3", As3Movie]];
    private var loaded:Array = [];
    private var frames:int = 0;

    public function RealXmlTests() {
      loadNext();
    }

    private function loadNext():void {
      if (movies.length == 0) {
        addEventListener(Event.ENTER_FRAME, endless);
        return;
      }
      var entry:Array = movies.shift();
      var loader:Loader = new Loader();
      loader.contentLoaderInfo.addEventListener(Event.COMPLETE, function(e:Event):void {
        testMovie(entry[0], loader.contentLoaderInfo.applicationDomain);
        loadNext();
      });
      loader.loadBytes(ByteArray(new entry[1]()));
    }

    private function attempt(label:String, domain:ApplicationDomain, cls:String, method:String):void {
      try {
        var instance:* = new (domain.getDefinition(cls) as Class)();
        instance[method]();
        trace(label, cls + "." + method, "ended");
      } catch (e:Error) {
        trace(label, cls + "." + method, "threw", e);
      }
    }

    private function testMovie(label:String, domain:ApplicationDomain):void {
      if (label == "as3") {
        attempt(label, domain, "classes.Test", "textXML");
        return;
      }
      attempt(label, domain, "tests.TestXml", "run");
      attempt(label, domain, "tests.TestXml2", "run");
      loaded.push(domain);
    }

    private function endless(e:Event):void {
      frames++;
      if (frames == 1) {
        trace("starting the endless test");
        var instance:* = new (ApplicationDomain(loaded[0]).getDefinition("tests.TestForXml") as Class)();
        instance.run();
        trace("never reached");
      } else if (frames == 2) {
        trace("the next frame runs");
      }
    }
  }
}
