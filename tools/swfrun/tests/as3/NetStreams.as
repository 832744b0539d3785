package {
  import flash.display.Sprite;
  import flash.events.NetStatusEvent;
  import flash.net.NetConnection;
  import flash.net.NetStream;
  import flash.utils.ByteArray;

  // A NetStream driven by script: the status each call reports (its info's
  // keys in order), the counters, the client and the buffer time.
  public class NetStreams extends Sprite {
    private var heard:Array = [];

    public function NetStreams() {
      const ns:NetStream = new NetStream(new NetConnection());
      ns.addEventListener(NetStatusEvent.NET_STATUS, function (e:NetStatusEvent):void {
        const pairs:Array = [];
        for (var key:String in e.info) pairs.push(key + "=" + e.info[key]);
        heard.push(pairs.join(" "));
      });
      trace("client is the stream", ns.client == ns);
      trace("time", ns.time, "bytes", ns.bytesLoaded, ns.bytesTotal, "buffer time", ns.bufferTime);
      step("seek 1.5", function ():void { ns.seek(1.5); });
      step("seek -1", function ():void { ns.seek(-1); });
      step("seek NaN", function ():void { ns.seek(NaN); });
      step("seek 0.0004", function ():void { ns.seek(0.0004); });
      step("seek 1e30", function ():void { ns.seek(1e30); });
      step("play", function ():void { ns.play(); });
      step("play null", function ():void { ns.play(null); });
      step("pause", function ():void { ns.pause(); });
      step("pause again", function ():void { ns.pause(); });
      step("toggle to playing", function ():void { ns.togglePause(); });
      step("toggle to paused", function ():void { ns.togglePause(); });
      step("resume", function ():void { ns.resume(); });
      const bytes:ByteArray = new ByteArray();
      bytes.writeUTFBytes("abc");
      step("append", function ():void { ns.appendBytes(bytes); });
      trace("bytes", ns.bytesLoaded, ns.bytesTotal, ns.bytesTotal >= ns.bytesLoaded, "time", ns.time);
      try {
        ns.appendBytes(null);
      } catch (e:TypeError) {
        trace("null bytes", e.errorID);
      }
      try {
        ns.client = null;
      } catch (e:TypeError) {
        trace("null client", e.errorID, ns.client == ns);
      }
      const client:Object = {};
      ns.client = client;
      trace("client set", ns.client == client);
      ns.bufferTime = 2.5;
      trace("buffer time", ns.bufferTime);
    }

    private function step(name:String, call:Function):void {
      heard = [];
      call();
      trace(name + ": " + heard.join(" | "));
    }
  }
}
