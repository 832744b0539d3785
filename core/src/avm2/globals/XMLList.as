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
    // The reads E4X defines for one XML value: on a list of exactly one item.
    AS3 native function childIndex():Number;
    AS3 native function inScopeNamespaces():Array;
    AS3 native function localName():Object;
    AS3 native function name():Object;
    AS3 function namespace(prefix:* = null):* {
      return namespace_internal_impl(arguments.length > 0, prefix);
    }
    private native function namespace_internal_impl(hasPrefix:Boolean, prefix:String = null):*;
    AS3 native function namespaceDeclarations():Array;
    AS3 native function nodeKind():String;
    AS3 native function setChildren(value:*):XML;
    AS3 native function setLocalName(name:*):void;
    AS3 native function addNamespace(ns:*):XML;
    AS3 native function appendChild(child:*):XML;
    AS3 native function prependChild(value:*):XML;
    AS3 native function insertChildAfter(child1:*, child2:*):*;
    AS3 native function insertChildBefore(child1:*, child2:*):*;
    AS3 native function setNamespace(ns:*):void;
    AS3 native function replace(propertyName:*, value:*):XML;
    AS3 native function setName(name:*):void;
    AS3 native function removeNamespace(ns:*):XML;

    // The reads over every item.
    AS3 native function attributes():XMLList;
    AS3 native function attribute(arg:*):*;
    AS3 native function child(propertyName:Object):XMLList;
    AS3 native function children():XMLList;
    AS3 native function comments():XMLList;
    AS3 native function contains(value:*):Boolean;
    AS3 native function copy():XMLList;
    AS3 native function descendants(name:* = "*"):XMLList;
    AS3 native function elements(name:* = "*"):XMLList;
    AS3 native function hasComplexContent():Boolean;
    AS3 native function hasSimpleContent():Boolean;
    AS3 native function parent():*;
    AS3 native function processingInstructions(name:* = "*"):XMLList;
    AS3 native function text():XMLList;
    AS3 native function normalize():XMLList;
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
