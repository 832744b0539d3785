package flash.net {
  import flash.errors.IOError;
  import flash.events.Event;
  import flash.events.EventDispatcher;
  import flash.events.HTTPStatusEvent;
  import flash.events.IOErrorEvent;
  import flash.events.ProgressEvent;
  import flash.utils.ByteArray;
  import flash.utils.IDataInput;

  // A binary download read as it stands: the body is fetched by the same load
  // a URLLoader makes, in its binary form, and the reading methods take bytes
  // from it. The stream hears the load's events and repeats them as its own;
  // the body is readable from the first progress event on.
  public class URLStream extends EventDispatcher implements IDataInput {
    private var _loader:URLLoader;
    private var _buffer:ByteArray = new ByteArray();
    private var _connected:Boolean = false;
    private var _endian:String = _buffer.endian;
    private var _objectEncoding:uint = _buffer.objectEncoding;

    public function URLStream() {
      super();
    }

    public function load(request:URLRequest):void {
      if (_loader != null) detach();
      _buffer = new ByteArray();
      applySettings();
      _loader = new URLLoader();
      _loader.dataFormat = URLLoaderDataFormat.BINARY;
      _loader.addEventListener(Event.OPEN, repeat);
      _loader.addEventListener(ProgressEvent.PROGRESS, takeBody);
      _loader.addEventListener(HTTPStatusEvent.HTTP_STATUS, repeat);
      _loader.addEventListener(Event.COMPLETE, repeat);
      _loader.addEventListener(IOErrorEvent.IO_ERROR, fail);
      _loader.addEventListener("securityError", fail);
      _connected = true;
      _loader.load(request);
    }

    public function close():void {
      if (!_connected) {
        throw new IOError("Error #2029: This URLStream object does not have a stream opened.", 2029);
      }
      detach();
    }

    public function stop():void {
      if (_loader != null) detach();
    }

    public function get connected():Boolean { return _connected; }
    public function get diskCacheEnabled():Boolean { return false; }
    public function get length():Number { return _buffer.length; }
    public function get position():Number { return _buffer.position; }
    public function set position(value:Number):void { _buffer.position = value; }
    public function get bytesAvailable():uint { return _buffer.bytesAvailable; }

    public function get endian():String { return _endian; }
    public function set endian(value:String):void {
      _buffer.endian = value;
      _endian = _buffer.endian;
    }
    public function get objectEncoding():uint { return _objectEncoding; }
    public function set objectEncoding(value:uint):void {
      _buffer.objectEncoding = value;
      _objectEncoding = _buffer.objectEncoding;
    }

    public function readBoolean():Boolean { return _buffer.readBoolean(); }
    public function readByte():int { return _buffer.readByte(); }
    public function readUnsignedByte():uint { return _buffer.readUnsignedByte(); }
    public function readShort():int { return _buffer.readShort(); }
    public function readUnsignedShort():uint { return _buffer.readUnsignedShort(); }
    public function readInt():int { return _buffer.readInt(); }
    public function readUnsignedInt():uint { return _buffer.readUnsignedInt(); }
    public function readFloat():Number { return _buffer.readFloat(); }
    public function readDouble():Number { return _buffer.readDouble(); }
    public function readUTF():String { return _buffer.readUTF(); }
    public function readUTFBytes(length:uint):String { return _buffer.readUTFBytes(length); }
    public function readMultiByte(length:uint, charSet:String):String {
      return _buffer.readMultiByte(length, charSet);
    }
    public function readBytes(bytes:ByteArray, offset:uint = 0, length:uint = 0):void {
      _buffer.readBytes(bytes, offset, length);
    }
    public function readObject():* { return _buffer.readObject(); }

    private function applySettings():void {
      _buffer.endian = _endian;
      _buffer.objectEncoding = _objectEncoding;
    }

    // A load that was closed or replaced says nothing more.
    private function detach():void {
      _loader.removeEventListener(Event.OPEN, repeat);
      _loader.removeEventListener(ProgressEvent.PROGRESS, takeBody);
      _loader.removeEventListener(HTTPStatusEvent.HTTP_STATUS, repeat);
      _loader.removeEventListener(Event.COMPLETE, repeat);
      _loader.removeEventListener(IOErrorEvent.IO_ERROR, fail);
      _loader.removeEventListener("securityError", fail);
      _loader = null;
      _connected = false;
    }

    private function repeat(event:Event):void {
      dispatchEvent(event.clone());
    }

    private function takeBody(event:ProgressEvent):void {
      var body:ByteArray = _loader.data as ByteArray;
      if (body != null && body !== _buffer) {
        _buffer = body;
        _buffer.position = 0;
        applySettings();
      }
      repeat(event);
    }

    private function fail(event:Event):void {
      detach();
      repeat(event);
    }
  }
}
