package {
  import flash.display.Sprite;
  import flash.events.Event;
  import flash.events.HTTPStatusEvent;
  import flash.events.IOErrorEvent;
  import flash.events.ProgressEvent;
  import flash.net.URLRequest;
  import flash.net.URLStream;
  import flash.utils.Endian;

  // URLStream loads of a file the test writes beside the movie, read as it
  // arrives, and of one that is not there: each line tells an event and what
  // the stream holds then; the reads follow completion.
  public class UrlStreams extends Sprite {
    public function UrlStreams() {
      var idle:URLStream = new URLStream();
      trace("idle: connected " + idle.connected + ", " + idle.bytesAvailable + " available");
      try {
        idle.close();
      } catch (e:Error) {
        trace("idle close: " + e.errorID + " " + e.message);
      }
      load("nine.bin", Endian.BIG_ENDIAN, function():void {
        load("nine.bin", Endian.LITTLE_ENDIAN, function():void {
          load("missing.bin", Endian.BIG_ENDIAN, function():void {
            trace("done");
          });
        });
      });
    }

    private static function load(name:String, endian:String, then:Function):void {
      var stream:URLStream = new URLStream();
      stream.endian = endian;
      var tell:Function = function(e:Event):void {
        var line:String = name + " " + endian + ": " + e.type;
        if (e is ProgressEvent) line += " " + ProgressEvent(e).bytesLoaded + "/" + ProgressEvent(e).bytesTotal;
        if (e is HTTPStatusEvent) line += " " + HTTPStatusEvent(e).status;
        if (e is IOErrorEvent) line += " " + IOErrorEvent(e).text;
        trace(line + ", from the stream " + (e.target === stream) + ", connected " + stream.connected + ", " +
              stream.bytesAvailable + " available");
      };
      stream.addEventListener(Event.OPEN, tell);
      stream.addEventListener(ProgressEvent.PROGRESS, tell);
      stream.addEventListener(HTTPStatusEvent.HTTP_STATUS, tell);
      stream.addEventListener(Event.COMPLETE, function(e:Event):void {
        tell(e);
        trace("readUTFBytes(5) " + stream.readUTFBytes(5) + ", readInt " + stream.readInt() + ", endian " +
              stream.endian + ", " + stream.bytesAvailable + " available");
        try {
          stream.readInt();
        } catch (error:Error) {
          trace("readInt at the end: " + error.errorID + " " + error.message);
        }
        stream.close();
        trace("closed: connected " + stream.connected);
        then();
      });
      stream.addEventListener(IOErrorEvent.IO_ERROR, function(e:IOErrorEvent):void {
        tell(e);
        try {
          stream.close();
        } catch (error:Error) {
          trace("close after the failure: " + error.errorID);
        }
        then();
      });
      stream.load(new URLRequest(name));
      trace(name + " asked: connected " + stream.connected);
    }
  }
}
