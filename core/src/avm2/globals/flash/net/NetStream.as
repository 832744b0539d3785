package flash.net {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_method;
  import flash.events.EventDispatcher;
  import flash.utils.ByteArray;

  // A stream played over a connection. The engine stream behind the object
  // is made with it; playing, pausing, seeking and the counters are its
  // natives.
  [NativeHooks(instance_allocator="flash::net::net_stream::allocate")]
  public class NetStream extends EventDispatcher {
    private var _bufferTime:Number = 0.1;

    public function NetStream(connection:NetConnection, peerID:String = "connectToFMS") {
      super();
    }

    public native function play(...rest):void;
    public native function pause():void;
    public native function resume():void;
    public native function togglePause():void;
    public native function seek(offset:Number):void;
    public native function appendBytes(bytes:flash.utils.ByteArray):void;

    public native function get time():Number;
    public native function get bytesLoaded():uint;
    public native function get bytesTotal():uint;
    public native function get client():Object;
    public native function set client(value:Object):void;

    public function get bufferTime():Number { return _bufferTime; }
    public function set bufferTime(value:Number):void { _bufferTime = value; }

    public function close():void {
      stub_method("flash.net.NetStream", "close");
    }
    public function get info():Object {
      stub_getter("flash.net.NetStream", "info");
      return null;
    }
  }
}
