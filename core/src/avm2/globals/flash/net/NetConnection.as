package flash.net {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_setter;
  import flash.events.EventDispatcher;

  [NativeHooks(instance_allocator="flash::net::net_connection::allocate")]
  public class NetConnection extends EventDispatcher {
    // The connection handle the natives keep: slot index 0 is no handle.
    private var _handleIndex:uint = 0;
    private var _handleVersion:uint = 0;
    private var _client:Object;
    private var _objectEncoding:uint = 3;
    private var _maxPeerConnections:uint = 8;
    private var _proxyType:String = "none";

    public function NetConnection() {
      super();
      _client = this;
    }

    public native function connect(command:String, ...rest):void;
    public native function close():void;
    public native function call(command:String, responder:Responder, ...rest):void;
    public native function addHeader(operation:String, mustUnderstand:Boolean = false, param:Object = null):void;

    public native function get connected():Boolean;
    public native function get uri():String;
    public native function get protocol():String;
    public native function get farID():String;
    public native function get nearID():String;
    public native function get farNonce():String;
    public native function get nearNonce():String;
    public native function get usingTLS():Boolean;
    public native function get connectedProxyType():String;

    public function get client():Object { return _client; }
    public function set client(value:Object):void { _client = value; }
    public function get objectEncoding():uint { return _objectEncoding; }
    public function set objectEncoding(value:uint):void { _objectEncoding = value; }
    public function get maxPeerConnections():uint { return _maxPeerConnections; }
    public function set maxPeerConnections(value:uint):void { _maxPeerConnections = value; }
    public function get proxyType():String { return _proxyType; }
    public function set proxyType(value:String):void { _proxyType = value; }
    public function get unconnectedPeerStreams():Array { return null; }

    public static function get defaultObjectEncoding():uint {
      stub_getter("flash.net.NetConnection", "defaultObjectEncoding");
      return ObjectEncoding.AMF3;
    }
    public static function set defaultObjectEncoding(value:uint):void {
      stub_setter("flash.net.NetConnection", "defaultObjectEncoding");
    }
  }
}
