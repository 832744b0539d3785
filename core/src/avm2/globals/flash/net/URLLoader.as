package flash.net {
  import __kestrune__.stub_method;
  import flash.events.EventDispatcher;

  // A load stores into the private slots below, read by name by the natives:
  // keep them.
  public class URLLoader extends EventDispatcher {
    private var _data:*;
    private var _dataFormat:String = URLLoaderDataFormat.TEXT;
    private var _bytesLoaded:uint = 0;
    private var _bytesTotal:uint = 0;

    public function URLLoader(request:URLRequest = null) {
      super();
      if (request != null) load(request);
    }

    public function get data():* { return _data; }
    public function set data(value:*):void { _data = value; }
    public function get dataFormat():String { return _dataFormat; }
    public function set dataFormat(value:String):void { _dataFormat = value; }
    public function get bytesLoaded():uint { return _bytesLoaded; }
    public function set bytesLoaded(value:uint):void { _bytesLoaded = value; }
    public function get bytesTotal():uint { return _bytesTotal; }
    public function set bytesTotal(value:uint):void { _bytesTotal = value; }

    public native function load(request:URLRequest):void;

    public function close():void {
      stub_method("flash.net.URLLoader", "close");
    }
  }
}
