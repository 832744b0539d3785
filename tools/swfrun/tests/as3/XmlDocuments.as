package {
  import flash.display.Sprite;
  import flash.xml.XMLDocument;
  import flash.xml.XMLNode;
  import flash.xml.XMLNodeType;

  // The legacy XML document classes: nodes made by script, documents read
  // from text, the tree operations, names and namespaces, and the escaping
  // of their text form.
  public class XmlDocuments extends Sprite {
    public function XmlDocuments() {
      nodes();
      parsing();
      whiteSpace();
      treeChanges();
      namespaces();
      malformed();
      escaping();
      deep();
    }

    private static function names(list:Array):String {
      var out:Array = [];
      for each (var n:XMLNode in list) out.push(n.nodeType == XMLNodeType.ELEMENT_NODE ? n.nodeName : "'" + n.nodeValue + "'");
      return out.join(",");
    }

    private function nodes():void {
      var e:XMLNode = new XMLNode(XMLNodeType.ELEMENT_NODE, "item");
      trace("element:", e.nodeType, e.nodeName, e.nodeValue, e.hasChildNodes(), e.toString());
      var t:XMLNode = new XMLNode(XMLNodeType.TEXT_NODE, "words");
      trace("text:", t.nodeType, t.nodeName, t.nodeValue, t.prefix, t.localName, t.namespaceURI, t.toString());
      trace("types:", XMLNodeType.ELEMENT_NODE, XMLNodeType.TEXT_NODE, XMLNodeType.CDATA_NODE,
            XMLNodeType.PROCESSING_INSTRUCTION_NODE, XMLNodeType.COMMENT_NODE, XMLNodeType.DOCUMENT_TYPE_NODE,
            XMLNodeType.XML_DECLARATION);
    }

    private function parsing():void {
      var doc:XMLDocument = new XMLDocument('<?xml version="1.0"?><!DOCTYPE r><r a="1" b="x&amp;y">' +
                                            '<c id="k">one &lt; two</c><!--gone--><d/><![CDATA[<raw>]]></r>');
      trace("declarations:", doc.xmlDecl, doc.docTypeDecl);
      var r:XMLNode = doc.firstChild;
      trace("root:", doc.nodeName, doc.childNodes.length, r.nodeName, r.attributes.a, r.attributes.b, r.parentNode == doc);
      trace("children:", names(r.childNodes), r.firstChild.firstChild.nodeValue);
      trace("id map:", doc.idMap.k == r.firstChild);
      trace("written:", doc.toString());
      // A second parse replaces the nodes and the declarations.
      doc.parseXML("<s>new</s>");
      trace("parsed again:", doc.toString(), doc.xmlDecl, doc.childNodes.length);
      var made:XMLDocument = new XMLDocument();
      var m:XMLNode = made.createElement("m");
      m.appendChild(made.createTextNode("t"));
      made.appendChild(m);
      trace("created:", made, made.firstChild.firstChild.nodeType);
    }

    private function whiteSpace():void {
      var source:String = "<a>\n  <b> x </b>\n</a>";
      var kept:XMLDocument = new XMLDocument(source);
      var dropped:XMLDocument = new XMLDocument();
      dropped.ignoreWhite = true;
      dropped.parseXML(source);
      trace("white space:", kept.firstChild.childNodes.length, dropped.firstChild.childNodes.length,
            "[" + dropped.firstChild.firstChild.firstChild.nodeValue + "]");
    }

    private function treeChanges():void {
      var doc:XMLDocument = new XMLDocument("<p><a/><b/><c/></p><q><z/></q>");
      var p:XMLNode = doc.firstChild;
      var q:XMLNode = p.nextSibling;
      var b:XMLNode = p.childNodes[1];
      q.appendChild(b);
      trace("moved:", names(p.childNodes), names(q.childNodes), b.parentNode == q, b.previousSibling.nodeName,
            p.firstChild.nextSibling.nodeName, p.lastChild.previousSibling.nodeName);
      q.appendChild(q.firstChild);
      trace("already a child:", names(q.childNodes));
      p.insertBefore(b, p.firstChild);
      trace("inserted:", names(p.childNodes), names(q.childNodes), b.nextSibling.nodeName, b.previousSibling);
      try {
        p.insertBefore(new XMLNode(1, "n"), q.firstChild);
      } catch (e:ArgumentError) {
        trace("not a child:", e.errorID, e.message);
      }
      var a:XMLNode = b.nextSibling;
      a.appendChild(p);
      a.appendChild(a);
      trace("ancestors refused:", names(a.childNodes), p.parentNode == doc);
      a.removeNode();
      trace("removed:", names(p.childNodes), a.parentNode, a.previousSibling, a.nextSibling, b.nextSibling.nodeName);
      var source:XMLNode = new XMLDocument('<s k="v"><t>x</t></s>').firstChild;
      var shallow:XMLNode = source.cloneNode(false);
      var deep:XMLNode = source.cloneNode(true);
      source.attributes.k = "changed";
      trace("clones:", shallow, deep, deep.firstChild.parentNode == deep, deep.parentNode, source.hasChildNodes(),
            shallow.hasChildNodes());
    }

    private function namespaces():void {
      var item:XMLNode = new XMLDocument('<p:item xmlns:p="urn:a"><q/></p:item>').firstChild;
      trace("prefixed:", item.prefix, item.localName, item.namespaceURI, item.getPrefixForNamespace("urn:a"),
            item.getNamespaceForPrefix("p"), item.getNamespaceForPrefix("x"));
      trace("child:", item.firstChild.prefix, item.firstChild.namespaceURI, item.firstChild.getNamespaceForPrefix(""),
            item.firstChild.getPrefixForNamespace("urn:a"));
      var c:XMLNode = new XMLDocument('<r xmlns="u"><c/></r>').firstChild.firstChild;
      trace("default:", c.getNamespaceForPrefix(""), c.getPrefixForNamespace("u"), c.namespaceURI,
            c.getPrefixForNamespace("none"));
      var odd:XMLNode = new XMLNode(1, "p:");
      var leading:XMLNode = new XMLNode(1, ":x");
      trace("name splits:", "[" + odd.prefix + "]", odd.localName, "[" + leading.prefix + "]", leading.localName);
    }

    private function malformed():void {
      trace("mismatched end:", new XMLDocument("<a><b></a>").toString());
      trace("unquoted value:", "[" + new XMLDocument("<a x=1/>").toString() + "]");
      trace("unclosed:", new XMLDocument("<a>text<b").toString());
      trace("end without start:", "[" + new XMLDocument("</a><b/>").toString() + "]");
    }

    // A document nested far deeper than calls may go is read whole; writing
    // it runs out of call depth with a catchable error.
    private function deep():void {
      var depth:int = 100000;
      var source:Array = [];
      for (var i:int = 0; i < depth; i++) source.push("<a>");
      for (i = 0; i < depth; i++) source.push("</a>");
      var doc:XMLDocument = new XMLDocument(source.join(""));
      var levels:int = 0;
      for (var n:XMLNode = doc.firstChild; n != null; n = n.firstChild) levels++;
      trace("deep:", levels);
      try {
        doc.toString();
        trace("deep written");
      } catch (e:Error) {
        trace("deep write:", e.errorID);
      }
    }

    private function escaping():void {
      var t:XMLNode = new XMLNode(XMLNodeType.TEXT_NODE, "a<b & \"c\" 'd'");
      trace("text:", t);
      trace("entity:", new XMLNode(XMLNodeType.TEXT_NODE, "&lt;"));
      trace("null text:", new XMLNode(XMLNodeType.TEXT_NODE, null));
      var e:XMLNode = new XMLNode(XMLNodeType.ELEMENT_NODE, "e");
      e.attributes.v = "<&\"'>";
      trace("attribute:", e);
    }
  }
}
