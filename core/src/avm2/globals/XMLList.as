package {
  [NativeHooks(instance_allocator="xml_list::allocate", call_handler="xml_list::call_handler")]
  public final dynamic class XMLList {
    public function XMLList(value:* = undefined) {
      _init(value, XML.ignoreComments, XML.ignoreProcessingInstructions, XML.ignoreWhitespace);
    }
    private native function _init(value:*, ignoreComments:Boolean, ignoreProcessingInstructions:Boolean,
                                  ignoreWhitespace:Boolean):void;
    [FastCall]
    public native function length():int;
    [FastCall]
    public native function toXMLString():String;
    [FastCall]
    public native function toString():String;
    public function valueOf():XMLList { return this; }
    public function toJSON(k:String):* { return "XMLList"; }

    (function(cls:Class):void {
      var proto:* = cls.prototype;
      proto.public::toString = function():String {
        if (this === proto) return "";
        var self:* = this;
        var x:XMLList = self;
        return x.toString();
      };
      proto.public::toXMLString = function():String {
        var self:* = this;
        var x:XMLList = self;
        return x.toXMLString();
      };
      proto.public::valueOf = function():* { return this; };
      proto.public::toJSON = function(k:String):* { return "XMLList"; };
    })(XMLList);
    XMLList.prototype.setPropertyIsEnumerable("toString", false);
    XMLList.prototype.setPropertyIsEnumerable("toXMLString", false);
    XMLList.prototype.setPropertyIsEnumerable("valueOf", false);
    XMLList.prototype.setPropertyIsEnumerable("toJSON", false);
  }
}
