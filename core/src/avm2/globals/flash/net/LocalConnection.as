package flash.net {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_setter;
  import flash.events.EventDispatcher;

  // Calls between objects of one player by connection name. Sends are queued
  // and delivered at the player's next frame, each sender told "status" or
  // "error"; a receiver's calls go to its client.
  [NativeHooks(instance_allocator="flash::net::local_connection::allocate")]
  public class LocalConnection extends EventDispatcher {
    // The full name the connection is registered under: null while not connected.
    private var _connectionName:String;
    // The object whose methods received calls reach; the allocator sets it to the connection.
    private var _client:Object;

    public function LocalConnection() {
      super();
    }

    public native function connect(connectionName:String):void;
    public native function send(connectionName:String, methodName:String, ...rest):void;
    public native function close():void;
    public native function get domain():String;
    public native function get client():Object;
    public native function set client(value:Object):void;

    // Every domain may call in: the player carries only its own movies' calls.
    public function allowDomain(...domains):void {}
    public function allowInsecureDomain(...domains):void {}

    public static function get isSupported():Boolean { return true; }

    public function get isPerUser():Boolean {
      stub_getter("flash.net.LocalConnection", "isPerUser");
      return false;
    }
    public function set isPerUser(value:Boolean):void {
      stub_setter("flash.net.LocalConnection", "isPerUser");
    }
  }
}
