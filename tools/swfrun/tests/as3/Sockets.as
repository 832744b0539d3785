package {
  import flash.display.Sprite;
  import flash.events.Event;
  import flash.events.IOErrorEvent;
  import flash.net.Socket;

  // Socket under the screensaver's navigator, which refuses every
  // connection: the state of a new socket, the errors before a connection,
  // and one "ioError" per connect in a later update, after which the socket
  // is still not connected.
  public class Sockets extends Sprite {
    public function Sockets() {
      var socket:Socket = new Socket();
      trace("new", socket.connected, socket.timeout, socket.endian, socket.objectEncoding, socket.bytesAvailable);
      socket.timeout = 100;
      trace("timeout", socket.timeout);
      tryIt("readByte", function():* { return socket.readByte(); });
      tryIt("writeByte", function():* { return socket.writeByte(1); });
      tryIt("close", function():* { return socket.close(); });
      tryIt("endian null", function():* { socket.endian = null; return socket.endian; });
      tryIt("port 70000", function():* { return socket.connect("example.org", 70000); });
      listen(socket, "first");
      tryIt("connect", function():* { return socket.connect("example.org", 80); });
      trace("connected", socket.connected);
      var second:Socket = new Socket(null);
      listen(second, "second");
      var third:Socket = new Socket("example.org\u0000evil", 81);
      listen(third, "third");
      trace("constructed");
    }

    private static function listen(socket:Socket, name:String):void {
      socket.addEventListener(IOErrorEvent.IO_ERROR, function(e:IOErrorEvent):void {
        trace(name, e.type, e.errorID, e.text, socket.connected);
      });
      socket.addEventListener(Event.CONNECT, function(e:Event):void { trace(name, e.type); });
      socket.addEventListener(Event.CLOSE, function(e:Event):void { trace(name, e.type); });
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
