package flash.net {
  import __kestrune__.stub_method;

  // The natives read the private slots below by name: keep them.
  public final class URLRequest {
    private var _url:String;
    private var _contentType:String = "application/x-www-form-urlencoded";
    private var _requestHeaders:Array = [];
    private var _method:String = URLRequestMethod.GET;
    private var _data:Object;
    private var _digest:String;

    public function URLRequest(url:String = null) {
      _url = url;
    }

    public function get url():String { return _url; }
    public function set url(value:String):void { _url = value; }
    public function get data():Object { return _data; }
    public function set data(value:Object):void { _data = value; }
    public function get method():String { return _method; }
    public function set method(value:String):void {
      // Only the two methods, in either of their spellings, are taken.
      if (value != "GET" && value != "get" && value != "POST" && value != "post") {
        Error.throwError(ArgumentError, 2008, "method");
      }
      _method = value;
    }
    public function get contentType():String { return _contentType; }
    public function set contentType(value:String):void { _contentType = value; }
    public function get requestHeaders():Array { return _requestHeaders; }
    public function set requestHeaders(value:Array):void { _requestHeaders = value; }
    public function get digest():String { return _digest; }
    public function set digest(value:String):void { _digest = value; }

    public function useRedirectedURL(sourceRequest:flash.net.URLRequest, wholeURL:Boolean = false, pattern:* = undefined, replace:String = null):void {
      stub_method("flash.net.URLRequest", "useRedirectedURL");
    }
  }
}
