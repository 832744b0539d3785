package {
  import flash.display.Sprite;
  import flash.events.AsyncErrorEvent;
  import flash.events.Event;
  import flash.events.StatusEvent;
  import flash.net.LocalConnection;

  // Calls between LocalConnections of one movie: each send is delivered at
  // the end of a frame, its sender told "status" before the receiver's
  // method runs, or "error" when nobody listens (or stopped listening)
  // under the name; a send from a delivered call waits a frame; a method
  // the client lacks comes back to the receiver as "asyncError". Then the
  // natives' checks, in their order.
  public class LocalConnections extends Sprite {
    private var frame:int = 1;

    public function LocalConnections() {
      addEventListener(Event.ENTER_FRAME, function(e:Event):void {
        frame++;
        if (frame <= 3) trace("frame", frame);
      });
      trace("isSupported", LocalConnection.isSupported);

      var receiver:LocalConnection = new LocalConnection();
      trace("client is the connection", receiver.client == receiver);
      trace("domain", receiver.domain);
      var sender:LocalConnection = new LocalConnection();
      var again:LocalConnection = new LocalConnection();
      receiver.client = {
        hello: function(n:*):void {
          trace("hello: " + n);
          again.send("_shared", "later", "from hello");
          trace("sent again in frame", frame);
        },
        later: function(text:String):void { trace("later:", text, "in frame", frame); },
        shared: function(a:Object, b:Object):void { trace("shared:", a.n, b.n, a == b); },
        fails: function():void { throw new RangeError("no good"); }
      };
      receiver.addEventListener(AsyncErrorEvent.ASYNC_ERROR, function(e:AsyncErrorEvent):void {
        trace("asyncError:", e.text, e.error);
      });
      receiver.connect("_Shared");
      listen(sender, "sender");
      listen(again, "again");
      sender.send("_SHARED", "hello", 5);

      var nobody:LocalConnection = new LocalConnection();
      listen(nobody, "nobody");
      nobody.send("_nobody", "hello", 1);

      var plain:LocalConnection = new LocalConnection();
      plain.client = { ping: function(n:int):void { trace("ping:", n); } };
      plain.connect("Plain");
      var plainSender:LocalConnection = new LocalConnection();
      listen(plainSender, "plain sender");
      plainSender.send("PLAIN", "ping", 1);
      plainSender.send("localhost:plain", "ping", 2);

      var closing:LocalConnection = new LocalConnection();
      closing.client = { hello: function(n:*):void { trace("closed receiver called"); } };
      closing.connect("_closing");
      var closingSender:LocalConnection = new LocalConnection();
      listen(closingSender, "closing sender");
      closingSender.send("_closing", "hello", 1);
      closing.close();

      var odd:LocalConnection = new LocalConnection();
      listen(odd, "odd");
      var one:Object = {n: 7};
      odd.send("_shared", "shared", one, one);
      odd.send("_shared", "missing");
      odd.send("_shared", "fails");
      // A client that is no object: its calls go to the value's methods.
      var numeric:LocalConnection = new LocalConnection();
      numeric.client = 5;
      numeric.addEventListener(AsyncErrorEvent.ASYNC_ERROR, function(e:AsyncErrorEvent):void {
        trace("numeric client:", e.text);
      });
      numeric.connect("_numeric");
      odd.send("_numeric", "missing");
      // A subclass is its own client: its methods take the calls.
      var listener:Listener = new Listener();
      listener.connect("_listener");
      odd.send("_listener", "greet", "subclass");

      var other:LocalConnection = new LocalConnection();
      tryIt("connect(null)", function():* { other.connect(null); });
      tryIt("connect(\"\")", function():* { other.connect(""); });
      tryIt("connect(\"a:b\")", function():* { other.connect("a:b"); });
      tryIt("connect(\"_shared\") again", function():* { other.connect("_shared"); });
      tryIt("connect while connected", function():* { receiver.connect("elsewhere"); });
      tryIt("send(null, null)", function():* { other.send(null, null); });
      tryIt("send(\"\", null)", function():* { other.send("", null); });
      tryIt("send(\"\", \"\")", function():* { other.send("", ""); });
      tryIt("send(\"x\", \"\")", function():* { other.send("x", ""); });
      for each (var reserved:String in ["send", "connect", "close", "allowDomain", "allowInsecureDomain", "domain"])
        tryIt("send(\"x\", \"" + reserved + "\")", function():* { other.send("x", reserved); });
      listen(other, "other");
      tryIt("send(\"_shared\", \"Close\")", function():* { other.send("_shared", "Close"); });
      tryIt("close unconnected", function():* { other.close(); });
      tryIt("connect(\"_own\")", function():* { other.connect("_own"); });
      tryIt("close", function():* { other.close(); });
      tryIt("close again", function():* { other.close(); });
      tryIt("client = null", function():* { other.client = null; });
      trace("constructed");
    }

    private function listen(connection:LocalConnection, label:String):void {
      connection.addEventListener(StatusEvent.STATUS, function(e:StatusEvent):void {
        trace(label == "sender" ? "status: " + e.level : "[" + label + "] status: " + e.level + " code " + e.code);
      });
    }

    private static function tryIt(what:String, f:Function):void {
      try {
        trace(what, f());
      } catch (e:Error) {
        trace(what, "throws", e.name, e.errorID, e.message);
      }
    }
  }
}

import flash.net.LocalConnection;

class Listener extends LocalConnection {
  public function greet(who:String):void {
    trace("greet:", who);
  }
}
