package flash.net {
  // The request conversion reads the private slots below: keep their names.
  public final class URLRequestHeader {
    private var _name:String;
    private var _value:String;

    public function URLRequestHeader(name:String = "", value:String = "") {
      _name = name;
      _value = value;
    }

    public function get name():String { return _name; }
    public function set name(value:String):void { _name = value; }
    public function get value():String { return _value; }
    public function set value(value:String):void { _value = value; }
  }
}
