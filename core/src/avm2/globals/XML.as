package {
  [NativeHooks(instance_allocator="xml::allocate", call_handler="xml::call_handler")]
  public final dynamic class XML {
    public function XML(value:* = undefined) {
      _init(value, XML.ignoreComments, XML.ignoreProcessingInstructions, XML.ignoreWhitespace);
    }
    private native function _init(value:*, ignoreComments:Boolean, ignoreProcessingInstructions:Boolean,
                                  ignoreWhitespace:Boolean):void;

    // The settings every new XML value is parsed and printed with.
    public static native function get ignoreComments():Boolean;
    public static native function set ignoreComments(value:Boolean):void;
    public static native function get ignoreProcessingInstructions():Boolean;
    public static native function set ignoreProcessingInstructions(value:Boolean):void;
    public static native function get ignoreWhitespace():Boolean;
    public static native function set ignoreWhitespace(value:Boolean):void;
    public static native function get prettyIndent():int;
    public static native function set prettyIndent(value:int):void;
    public static native function get prettyPrinting():Boolean;
    public static native function set prettyPrinting(value:Boolean):void;

    public static function settings():Object {
      return {ignoreComments: XML.ignoreComments, ignoreProcessingInstructions: XML.ignoreProcessingInstructions,
              ignoreWhitespace: XML.ignoreWhitespace, prettyIndent: XML.prettyIndent,
              prettyPrinting: XML.prettyPrinting};
    }
    public static function setSettings(o:Object = null):void {
      if (o == null) o = defaultSettings();
      if ("ignoreComments" in o) XML.ignoreComments = o.ignoreComments;
      if ("ignoreProcessingInstructions" in o) XML.ignoreProcessingInstructions = o.ignoreProcessingInstructions;
      if ("ignoreWhitespace" in o) XML.ignoreWhitespace = o.ignoreWhitespace;
      if ("prettyIndent" in o) XML.prettyIndent = o.prettyIndent;
      if ("prettyPrinting" in o) XML.prettyPrinting = o.prettyPrinting;
    }
    public static function defaultSettings():Object {
      return {ignoreComments: true, ignoreProcessingInstructions: true, ignoreWhitespace: true, prettyIndent: 2,
              prettyPrinting: true};
    }

    [FastCall]
    public native function toString():String;
    [FastCall]
    public native function toXMLString():String;
    [FastCall]
    public native function localName():Object;
    // XML values are always a list of one.
    [Native("xml::length_of_one")]
    public native function length():int;
    // Reading the node and its tree.
    AS3 native function attributes():XMLList;
    AS3 native function attribute(arg:*):*;
    AS3 native function child(propertyName:*):XMLList;
    AS3 native function children():XMLList;
    AS3 native function childIndex():Number;
    AS3 native function comments():XMLList;
    AS3 native function contains(value:*):Boolean;
    AS3 native function copy():XML;
    AS3 native function descendants(name:Object = "*"):XMLList;
    AS3 native function elements(name:* = "*"):XMLList;
    AS3 native function hasComplexContent():Boolean;
    AS3 native function hasSimpleContent():Boolean;
    AS3 native function inScopeNamespaces():Array;
    AS3 native function name():Object;
    AS3 function namespace(prefix:* = null):* {
      return namespace_internal_impl(arguments.length > 0, prefix);
    }
    private native function namespace_internal_impl(hasPrefix:Boolean, prefix:String = null):*;
    AS3 native function namespaceDeclarations():Array;
    AS3 native function nodeKind():String;
    AS3 native function notification():Function;
    AS3 native function parent():*;
    AS3 native function processingInstructions(name:* = "*"):XMLList;
    AS3 native function text():XMLList;

    // Changing the node.
    AS3 native function addNamespace(ns:*):XML;
    AS3 native function appendChild(child:*):XML;
    AS3 native function prependChild(value:*):XML;
    AS3 native function insertChildAfter(child1:*, child2:*):*;
    AS3 native function insertChildBefore(child1:*, child2:*):*;
    AS3 native function normalize():XML;
    AS3 native function setChildren(value:*):XML;
    AS3 native function setLocalName(name:*):void;
    AS3 native function setNotification(f:Function):*;
    AS3 native function setNamespace(ns:*):void;
    AS3 native function replace(propertyName:*, value:*):XML;
    AS3 native function setName(name:*):void;
    AS3 native function removeNamespace(ns:*):XML;
    public function valueOf():XML { return this; }
    public function toJSON(k:String):* { return "XML"; }

    // The prototype's functions coerce their receiver to XML. A function
    // literal in the class body cannot name XML (the compiler reads the
    // class's own name there as local 0): they reach it as `cls`.
    (function(cls:Class):void {
      var proto:* = cls.prototype;
      proto.public::toString = function():String {
        if (this === proto) return "";
        var self:* = this;
        var x:XML = self;
        return x.toString();
      };
      proto.public::toXMLString = function():String {
        var self:* = this;
        var x:XML = self;
        return x.toXMLString();
      };
      proto.public::valueOf = function():* { return this; };
      proto.public::toJSON = function(k:String):* { return "XML"; };
      // The reading and changing methods: each coerces its receiver and
      // calls the method.
      var forward:Function = function(m:String):Function {
        return function(...args):* {
          var self:* = this;
          var x:XML = self;
          return x.AS3::[m].apply(x, args);
        };
      };
      for each (var m:String in ["attributes", "attribute", "child", "children", "childIndex", "comments", "contains",
                                 "copy", "descendants", "elements", "hasComplexContent", "hasSimpleContent",
                                 "inScopeNamespaces", "name", "namespace", "namespaceDeclarations", "nodeKind",
                                 "notification", "parent", "processingInstructions", "text", "addNamespace",
                                 "appendChild", "insertChildAfter", "insertChildBefore", "normalize",
                                 "prependChild", "removeNamespace", "replace", "setChildren", "setLocalName",
                                 "setName", "setNamespace", "setNotification"]) {
        proto.public::[m] = forward(m);
        proto.setPropertyIsEnumerable(m, false);
      }
    })(XML);
    XML.prototype.setPropertyIsEnumerable("toString", false);
    XML.prototype.setPropertyIsEnumerable("toXMLString", false);
    XML.prototype.setPropertyIsEnumerable("valueOf", false);
    XML.prototype.setPropertyIsEnumerable("toJSON", false);
  }
}
