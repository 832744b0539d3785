package {
  import flash.display.Sprite;
  import flash.events.Event;
  import flash.events.HTTPStatusEvent;
  import flash.events.IOErrorEvent;
  import flash.events.ProgressEvent;
  import flash.net.URLLoader;
  import flash.net.URLLoaderDataFormat;
  import flash.net.URLRequest;
  import flash.utils.ByteArray;

  // URLLoader loads of the files the test writes beside the movie, one after
  // the other: each line tells an event and what the loader holds then.
  public class UrlLoads extends Sprite {
    private var loads:Array = [
      ["five.txt", URLLoaderDataFormat.TEXT],
      ["marked.txt", URLLoaderDataFormat.TEXT],
      ["three.bin", URLLoaderDataFormat.BINARY],
      ["pairs.txt", URLLoaderDataFormat.VARIABLES],
      ["nopairs.txt", URLLoaderDataFormat.VARIABLES],
      ["five.txt", "TEXT"],
      ["missing.txt", URLLoaderDataFormat.TEXT],
      ["missing.txt", URLLoaderDataFormat.BINARY],
      ["missing.txt", URLLoaderDataFormat.VARIABLES]
    ];

    public function UrlLoads() {
      badArguments();
      next();
    }

    private static function badArguments():void {
      try {
        new URLLoader().load(null);
      } catch (e:Error) {
        trace("load(null): " + e.message);
      }
      try {
        new URLRequest("x").method = "PUT";
      } catch (e:Error) {
        trace("method PUT: " + e.message);
      }
      try {
        new URLLoader().load(new URLRequest());
      } catch (e:Error) {
        trace("no url: " + e.message);
      }
    }

    private function next():void {
      if (loads.length == 0) {
        trace("done");
        return;
      }
      var load:Array = loads.shift();
      var loader:URLLoader = new URLLoader();
      loader.dataFormat = load[1];
      var name:String = load[0] + " as " + load[1];
      var tell:Function = function(e:Event):void {
        var line:String = name + ": " + e.type;
        if (e is ProgressEvent) line += " " + ProgressEvent(e).bytesLoaded + "/" + ProgressEvent(e).bytesTotal;
        if (e is HTTPStatusEvent) line += " " + HTTPStatusEvent(e).status + " " + HTTPStatusEvent(e).redirected;
        if (e is IOErrorEvent) line += " " + IOErrorEvent(e).text + " " + IOErrorEvent(e).errorID;
        trace(line + ", " + held(loader));
        if (e.type == Event.COMPLETE || e.type == IOErrorEvent.IO_ERROR) next();
      };
      for each (var type:String in [Event.OPEN, ProgressEvent.PROGRESS, HTTPStatusEvent.HTTP_STATUS, Event.COMPLETE,
                                    IOErrorEvent.IO_ERROR]) {
        loader.addEventListener(type, tell);
      }
      loader.load(new URLRequest(load[0]));
    }

    private static function held(loader:URLLoader):String {
      var data:* = loader.data;
      var text:String;
      if (data is ByteArray) {
        text = "ByteArray of " + data.length + " at " + data.position + ", " + data.endian + ", encoding " +
               data.objectEncoding;
      } else if (data is String) {
        text = "\"" + data + "\" (" + data.length + ")";
      } else if (data === undefined) {
        text = "undefined";
      } else {
        text = "a=" + data.a + " b=" + data.b;
      }
      return text + ", " + loader.bytesLoaded + " of " + loader.bytesTotal;
    }
  }
}
