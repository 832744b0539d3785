package flash.net {
  import flash.errors.IOError;
  import flash.events.DataEvent;
  import flash.events.ErrorEvent;
  import flash.events.Event;
  import flash.events.EventDispatcher;
  import flash.events.IOErrorEvent;
  import flash.events.ProgressEvent;
  import flash.events.SecurityErrorEvent;
  import flash.utils.ByteArray;

  // Text messages over a binary socket: each message sent goes out as UTF-8
  // followed by one zero byte, and the bytes received are cut at zero bytes,
  // each piece arriving as a "data" event. Every connect makes a new Socket;
  // what an earlier one still reports is ignored.
  public class XMLSocket extends EventDispatcher {
    // Received bytes that wait for their zero byte, as the socket layer
    // bounds its own buffers: a peer that never sends one is closed.
    private static const MAX_WAITING:uint = 16777216;

    private var _socket:Socket;
    private var _timeout:int = 20000;
    // The bytes received since the last zero byte, and how many of them are
    // known to hold none.
    private var _waiting:ByteArray;
    private var _scanned:uint = 0;

    public function XMLSocket(host:String = null, port:int = 0) {
      super();
      if (host != null) {
        connect(host, port);
      }
    }

    public native function get domain():String;

    public function get connected():Boolean {
      return _socket != null && _socket.connected;
    }

    public function get timeout():int {
      return _timeout;
    }
    public function set timeout(value:int):void {
      _timeout = value;
    }

    // A null host is the movie's own domain. An earlier connection is
    // closed first.
    public function connect(host:String, port:int):void {
      close();
      if (host == null) host = domain;
      var socket:Socket = new Socket();
      socket.timeout = _timeout;
      socket.addEventListener(Event.CONNECT, onConnect);
      socket.addEventListener(Event.CLOSE, onClose);
      socket.addEventListener(IOErrorEvent.IO_ERROR, onIOError);
      socket.addEventListener("securityError", onSecurityError);
      socket.addEventListener(ProgressEvent.SOCKET_DATA, onSocketData);
      socket.connect(host, port);
      _socket = socket;
      _waiting = new ByteArray();
      _scanned = 0;
    }

    // An XML value goes as its markup, anything else as its String.
    public function send(object:*):void {
      if (_socket == null) Error.throwError(IOError, 2002);
      var text:String = (object is XML || object is XMLList) ? object.toXMLString() : String(object);
      _socket.writeUTFBytes(text);
      _socket.writeByte(0);
      _socket.flush();
    }

    public function close():void {
      var socket:Socket = _socket;
      drop();
      if (socket != null && socket.connected) socket.close();
    }

    private function drop():void {
      _socket = null;
      _waiting = null;
      _scanned = 0;
    }

    private function onConnect(event:Event):void {
      if (event.target !== _socket) {
        // A socket given up while it was connecting: its connection is not
        // wanted.
        var stale:Socket = Socket(event.target);
        if (stale.connected) stale.close();
        return;
      }
      dispatchEvent(new Event(Event.CONNECT));
    }

    private function onClose(event:Event):void {
      if (event.target !== _socket) return;
      drop();
      dispatchEvent(new Event(Event.CLOSE));
    }

    private function onIOError(event:IOErrorEvent):void {
      if (event.target !== _socket) return;
      drop();
      dispatchEvent(event.clone());
    }

    private function onSecurityError(event:ErrorEvent):void {
      if (event.target !== _socket) return;
      drop();
      var forwarded:SecurityErrorEvent = new SecurityErrorEvent(event.type);
      forwarded.text = event.text;
      dispatchEvent(forwarded);
    }

    private function onSocketData(event:ProgressEvent):void {
      var socket:Socket = _socket;
      if (event.target !== socket) return;
      var waiting:ByteArray = _waiting;
      socket.readBytes(waiting, waiting.length);
      var length:uint = waiting.length;
      var start:uint = 0;
      for (var i:uint = _scanned; i < length; i++) {
        if (waiting[i] != 0) continue;
        waiting.position = start;
        var message:String = waiting.readUTFBytes(i - start);
        start = i + 1;
        dispatchEvent(new DataEvent(DataEvent.DATA, false, false, message));
        // A listener closed or reconnected: the rest was the old connection's.
        if (_socket !== socket) return;
      }
      if (start > 0) {
        var rest:ByteArray = new ByteArray();
        if (start < length) rest.writeBytes(waiting, start, length - start);
        _waiting = rest;
      }
      _scanned = _waiting.length;
      if (_scanned > MAX_WAITING) {
        drop();
        socket.close();
        dispatchEvent(new Event(Event.CLOSE));
      }
    }
  }
}
