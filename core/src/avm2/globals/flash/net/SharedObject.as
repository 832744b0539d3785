package flash.net {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_method;
  import __kestrune__.stub_setter;
  import flash.events.EventDispatcher;

  // Every instance comes from getLocal, which fills the slots below without
  // running the constructor (the allocator refuses `new`): keep their names.
  [NativeHooks(instance_allocator="flash::net::shared_object::allocate")]
  public class SharedObject extends EventDispatcher {
    // The full name: the storage key and the player's table key.
    private var _name:String;
    private var _data:Object;

    public function SharedObject() {
      super();
    }

    // The result type is written in full: written bare, it compiles to a name
    // that finds no class when a movie's call resolves the signature.
    public static native function getLocal(name:String, localPath:String = null,
                                           secure:Boolean = false):flash.net.SharedObject;

    public native function flush(minDiskSpace:int = 0):String;
    public native function get size():uint;
    public native function clear():void;

    public function get data():Object { return _data; }

    public function setProperty(propertyName:String, value:Object = null):void {
      _data[propertyName] = value;
    }

    public function close():void {
      stub_method("flash.net.SharedObject", "close");
    }

    public function get objectEncoding():uint {
      stub_getter("flash.net.SharedObject", "objectEncoding");
      return 0;
    }
    public function set objectEncoding(value:uint):void {
      stub_setter("flash.net.SharedObject", "objectEncoding");
    }

    public function get client():* {
      stub_getter("flash.net.SharedObject", "client");
      return null;
    }
    public function set client(value:*):void {
      stub_setter("flash.net.SharedObject", "client");
    }
    public function set fps(value:Number):void {
      stub_setter("flash.net.SharedObject", "fps");
    }
    public function connect(myConnection:flash.net.NetConnection, params:String = null):void {
      stub_method("flash.net.SharedObject", "connect");
    }
    public function send(...restArgs):void {
      stub_method("flash.net.SharedObject", "send");
    }
    public function setDirty(propertyName:String):void {
      stub_method("flash.net.SharedObject", "setDirty");
    }
    public static function get defaultObjectEncoding():uint {
      stub_getter("flash.net.SharedObject", "defaultObjectEncoding");
      return ObjectEncoding.AMF3;
    }
    public static function set defaultObjectEncoding(value:uint):void {
      stub_setter("flash.net.SharedObject", "defaultObjectEncoding");
    }
    public static function get preventBackup():Boolean {
      stub_getter("flash.net.SharedObject", "preventBackup");
      return false;
    }
    public static function set preventBackup(value:Boolean):void {
      stub_setter("flash.net.SharedObject", "preventBackup");
    }
    public static function deleteAll(url:String):int {
      stub_method("flash.net.SharedObject", "deleteAll");
      return 0;
    }
    public static function getDiskUsage(url:String):int {
      stub_method("flash.net.SharedObject", "getDiskUsage");
      return 0;
    }
    public static function getRemote(name:String, remotePath:String = null, persistence:* = null, secure:Boolean = false):flash.net.SharedObject {
      stub_method("flash.net.SharedObject", "getRemote");
      return null;
    }
  }
}
