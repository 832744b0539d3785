package flash.xml {
  // A legacy XML document: an element without a name whose children are the
  // document's top-level nodes, with the declarations its last parse met.
  public class XMLDocument extends XMLNode {
    public var docTypeDecl:Object = null;
    public var xmlDecl:Object = null;
    // Elements by their "id" attribute.
    public var idMap:Object = {};
    public var ignoreWhite:Boolean = false;

    // The kinds of readEvents' events.
    private static const START_TAG:int = 1;
    private static const END_TAG:int = 2;
    private static const TEXT:int = 3;
    private static const DOCTYPE:int = 10;
    private static const XML_DECLARATION:int = 13;

    public function XMLDocument(source:String = null) {
      super(XMLNodeType.ELEMENT_NODE, null);
      if (source != null) parseXML(source);
    }

    public function createElement(name:String):XMLNode { return new XMLNode(XMLNodeType.ELEMENT_NODE, name); }
    public function createTextNode(text:String):XMLNode { return new XMLNode(XMLNodeType.TEXT_NODE, text); }

    // The source as (kind, text, attributes) triples, well nested; reading
    // stops at the first malformed construct.
    private static native function readEvents(source:String, ignoreWhite:Boolean):Array;

    // Replaces the document's nodes by those of `source`. A malformed source
    // keeps what was read before the fault.
    public function parseXML(source:String):void {
      while (firstChild != null) firstChild.removeNode();
      xmlDecl = null;
      docTypeDecl = null;
      var events:Array = readEvents(source, ignoreWhite);
      var open:XMLNode = this;
      for (var i:int = 0; i < events.length; i += 3) {
        var kind:int = events[i];
        var text:String = events[i + 1];
        if (kind == START_TAG) {
          var element:XMLNode = createElement(text);
          var pairs:Array = events[i + 2];
          var attributes:Object = element.attributes;
          for (var a:int = 0; a < pairs.length; a += 2) attributes[pairs[a]] = pairs[a + 1];
          if (attributes.hasOwnProperty("id")) idMap[attributes.id] = element;
          open.appendNew(element);
          open = element;
        } else if (kind == END_TAG) {
          open = open.parentNode;
        } else if (kind == TEXT) {
          open.appendNew(createTextNode(text));
        } else if (kind == DOCTYPE) {
          docTypeDecl = text;
        } else if (kind == XML_DECLARATION) {
          xmlDecl = text;
        }
      }
    }

    // The declarations, then the nodes.
    override public function toString():String {
      var out:String = "";
      if (xmlDecl != null) out += String(xmlDecl);
      if (docTypeDecl != null) out += String(docTypeDecl);
      return out + super.toString();
    }
  }
}
