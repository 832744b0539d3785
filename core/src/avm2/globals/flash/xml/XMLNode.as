package flash.xml {
  // One node of a legacy XML document tree: an element (type 1) named by
  // nodeName, or a node of another type holding nodeValue. The links are kept
  // by the tree operations below; a node is never its own ancestor.
  public class XMLNode {
    public var nodeType:uint;
    public var nodeName:String = null;
    public var nodeValue:String = null;
    public var parentNode:XMLNode = null;
    public var previousSibling:XMLNode = null;
    public var nextSibling:XMLNode = null;
    public var firstChild:XMLNode = null;
    public var lastChild:XMLNode = null;
    private var _attributes:Object = {};
    private var _children:Array = [];

    public function XMLNode(type:uint, value:String) {
      nodeType = type;
      if (type == XMLNodeType.ELEMENT_NODE) nodeName = value;
      else nodeValue = value;
    }

    // The text with "&", "<", ">", '"' and "'" written as entities.
    internal static native function _escapeXML(value:String):String;

    public function get attributes():Object { return _attributes; }
    public function set attributes(value:Object):void { _attributes = value; }

    // The children in order: the node's own list, which the tree operations keep.
    public function get childNodes():Array { return _children; }

    public function hasChildNodes():Boolean { return _children.length > 0; }

    // The name's prefix and local name, split at its first ":" unless that
    // is the last character; null for a node without a name.
    public function get prefix():String {
      if (nodeName == null) return null;
      var colon:int = nodeName.indexOf(":");
      return colon >= 0 && colon < nodeName.length - 1 ? nodeName.substring(0, colon) : "";
    }
    public function get localName():String {
      if (nodeName == null) return null;
      var colon:int = nodeName.indexOf(":");
      return colon >= 0 && colon < nodeName.length - 1 ? nodeName.substring(colon + 1) : nodeName;
    }
    // The URI the prefix is declared with here or in an ancestor; the empty
    // string when none declares it.
    public function get namespaceURI():String {
      if (nodeName == null) return null;
      var uri:String = getNamespaceForPrefix(prefix);
      return uri == null ? "" : uri;
    }

    public function getNamespaceForPrefix(prefix:String):String {
      for (var node:XMLNode = this; node != null; node = node.parentNode) {
        var attributes:Object = node._attributes;
        for (var name:String in attributes) {
          if (prefix == "" ? name.indexOf("xmlns") == 0 : name == "xmlns:" + prefix) return String(attributes[name]);
        }
      }
      return null;
    }

    public function getPrefixForNamespace(ns:String):String {
      for (var node:XMLNode = this; node != null; node = node.parentNode) {
        var attributes:Object = node._attributes;
        for (var name:String in attributes) {
          if (name.indexOf("xmlns") != 0 || String(attributes[name]) != ns) continue;
          return name.charAt(5) == ":" ? name.substring(6) : "";
        }
      }
      return null;
    }

    // Whether this node is `node` or one of its descendants.
    private function isUnder(node:XMLNode):Boolean {
      for (var n:XMLNode = this; n != null; n = n.parentNode) {
        if (n == node) return true;
      }
      return false;
    }

    // Links `node` (without parent) in at `index` of the children.
    private function link(node:XMLNode, index:int):void {
      var before:XMLNode = index > 0 ? _children[index - 1] : null;
      var after:XMLNode = index < _children.length ? _children[index] : null;
      _children.splice(index, 0, node);
      node.parentNode = this;
      node.previousSibling = before;
      node.nextSibling = after;
      if (before != null) before.nextSibling = node;
      else firstChild = node;
      if (after != null) after.previousSibling = node;
      else lastChild = node;
    }

    // Appends a node that has no parent and is not an ancestor: the reader's
    // path, which skips the ancestor walk of appendChild.
    internal function appendNew(node:XMLNode):void { link(node, _children.length); }

    // Moves `node` to the end of the children; a node that already belongs
    // here stays where it is, and this node or an ancestor is refused.
    public function appendChild(node:XMLNode):void {
      if (node.parentNode == this || isUnder(node)) return;
      node.removeNode();
      link(node, _children.length);
    }

    // Moves `node` before the child `before`.
    public function insertBefore(node:XMLNode, before:XMLNode):void {
      if (before == null || before.parentNode != this) Error.throwError(ArgumentError, 2102);
      if (node == before || isUnder(node)) return;
      node.removeNode();
      link(node, _children.indexOf(before));
    }

    // Takes the node out of its parent.
    public function removeNode():void {
      var parent:XMLNode = parentNode;
      if (parent == null) return;
      parent._children.splice(parent._children.indexOf(this), 1);
      if (previousSibling != null) previousSibling.nextSibling = nextSibling;
      else parent.firstChild = nextSibling;
      if (nextSibling != null) nextSibling.previousSibling = previousSibling;
      else parent.lastChild = previousSibling;
      parentNode = null;
      previousSibling = null;
      nextSibling = null;
    }

    // A node of the same type, name, value and attributes (a new object with
    // the same properties); with `deep`, copies of the children too.
    public function cloneNode(deep:Boolean):XMLNode {
      var copy:XMLNode = new XMLNode(nodeType, null);
      copy.nodeName = nodeName;
      copy.nodeValue = nodeValue;
      for (var name:String in _attributes) copy._attributes[name] = _attributes[name];
      if (deep) {
        for (var i:int = 0; i < _children.length; i++) copy.link(XMLNode(_children[i]).cloneNode(true), i);
      }
      return copy;
    }

    // An element with a name as a tag with its attributes and children ("<a />"
    // without children); an element without a name as its children alone; any
    // other node as its value, escaped.
    public function toString():String {
      if (nodeType != XMLNodeType.ELEMENT_NODE) return _escapeXML(nodeValue);
      var out:String = "";
      if (nodeName != null) {
        out = "<" + nodeName;
        for (var name:String in _attributes) out += " " + name + "=\"" + _escapeXML(String(_attributes[name])) + "\"";
        if (_children.length == 0) return out + " />";
        out += ">";
      }
      for (var i:int = 0; i < _children.length; i++) out += XMLNode(_children[i]).toString();
      if (nodeName != null) out += "</" + nodeName + ">";
      return out;
    }
  }
}
