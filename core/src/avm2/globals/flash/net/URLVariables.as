package flash.net {
  // Name and value pairs of a URL-encoded query: each name a property, a name
  // given more than once an Array of its values in their order.
  public dynamic class URLVariables {
    public function URLVariables(source:String = null) {
      if (source != null) decode(source);
    }

    public function decode(source:String):void {
      var pairs:Array = source.split("&");
      for (var i:int = 0; i < pairs.length; i++) {
        var pair:String = pairs[i];
        var equals:int = pair.indexOf("=");
        if (equals == -1) Error.throwError(Error, 2101);
        var name:String = unescape(pair.substring(0, equals));
        var value:String = unescape(pair.substring(equals + 1));
        var held:* = this[name];
        if (held === undefined) {
          this[name] = value;
        } else if (held is Array) {
          held.push(value);
        } else {
          this[name] = [held, value];
        }
      }
    }

    public function toString():String {
      var out:Array = [];
      for (var name:String in this) {
        var held:* = this[name];
        var values:Array = held is Array ? held : [held];
        for (var i:int = 0; i < values.length; i++) out.push(escape(name) + "=" + escape(String(values[i])));
      }
      return out.join("&");
    }
  }
}
