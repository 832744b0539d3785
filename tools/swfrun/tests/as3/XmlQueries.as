package {
  import flash.display.Sprite;

  // The XML methods that read a node and its tree: the name argument, the
  // attribute index, the child filters, the content tests, the names and
  // namespaces of a node, and walks over a very deep tree; the XMLList
  // methods that read their items.
  public class XmlQueries extends Sprite {
    private var x:XML;

    public function XmlQueries() {
      XML.prettyPrinting = false;
      XML.ignoreComments = false;
      XML.ignoreProcessingInstructions = false;
      x = new XML('<r a="1" b="2"><c>one</c><!--note--><?pi data?><c k="v">two</c><d><c>deep</c></d>tail' +
                  '<e><![CDATA[cd]]></e></r>');
      attributeQueries();
      childQueries();
      contentTests();
      copies();
      names();
      namespaces();
      deepTree();
      listQueries();
      changes();
    }

    // "count:item|item" from the items' XML texts.
    private static function items(l:XMLList):String {
      var out:Array = [];
      for (var i:int = 0; i < l.length(); i++) out.push(l[i].toXMLString());
      return l.length() + ":" + out.join("|");
    }

    private static function errorOf(f:Function):String {
      try {
        f();
      } catch (e:Error) {
        return "error " + e.errorID;
      }
      return "no error";
    }

    private function attributeQueries():void {
      trace("attributes", items(x.attributes()));
      trace("attribute", items(x.attribute("b")), items(x.attribute("@b")), items(x.attribute("*")));
      trace("attribute index", x.attribute("0") === x, x.attribute("1") === undefined, x.attribute(0) === x);
      var qualified:* = x.attribute(new QName("urn:q", "0"));
      trace("attribute qualified index", qualified is XMLList, qualified.length());
      trace("attribute missing", items(x.attribute("zz")));
      trace("attribute null", errorOf(function():void { x.attribute(null); }),
            errorOf(function():void { x.attribute(undefined); }));
    }

    private function childQueries():void {
      trace("child", items(x.child("c")));
      trace("child index", items(x.child(1)), items(x.child("9")));
      trace("child undefined", errorOf(function():void { x.child(undefined); }));
      trace("children", items(x.children()));
      var u:* = x;
      trace("untyped", u.children().length());
      trace("childIndex", x.childIndex(), x.c[1].childIndex(), x.children()[5].childIndex(), x.@a[0].childIndex(),
            typeof x.childIndex());
      trace("comments", items(x.comments()), items(x.c[0].comments()));
      trace("text", items(x.text()), items(x.e[0].text()), items(x.c[0].text()));
      trace("pis", items(x.processingInstructions()), items(x.processingInstructions("pi")),
            items(x.processingInstructions("other")));
      trace("elements", items(x.elements()));
      trace("elements named", items(x.elements("c")), items(x.elements("zz")));
      trace("descendants", x.descendants().length(), items(x.descendants("c")), items(x.descendants("@k")));
      trace("descendants null", errorOf(function():void { x.descendants(null); }));
    }

    private function contentTests():void {
      var cases:Array = [["element", x], ["leaf", x.c[0]], ["empty", new XML("<z/>")], ["attribute", x.@a[0]],
                         ["comment", x.children()[1]], ["pi", x.children()[2]], ["text", x.children()[5]],
                         ["cdata", x.e[0].children()[0]]];
      for each (var c:Array in cases) {
        var n:XML = c[1];
        trace("content", c[0], n.nodeKind(), n.hasComplexContent(), n.hasSimpleContent());
      }
    }

    private function copies():void {
      trace("contains", x.contains(x), x.contains(x.copy()), x.c[0].contains(new XML("<c>one</c>")),
            x.c[0].contains(new XMLList("<c>one</c>")), x.contains("x"), x.c[0].contains(x.c[1]));
      var cp:XML = x.copy();
      trace("copy", cp === x, cp == x, cp.parent() === undefined, x.d[0].c[0].copy().parent() === undefined,
            cp.toXMLString() == x.toXMLString());
      cp.c[0].@n = "new";
      trace("copy apart", x.c[0].attribute("n").length(), cp.c[0].attribute("n").length());
      var p1:* = x.c[0].parent();
      var p2:* = x.c[0].parent();
      trace("parent", p1 === x, p1 == x, p1 === p2, x.parent() === undefined, x.@a[0].parent() == x);
      trace("notification", x.notification() === null);
      var proto:Object = XML.prototype;
      trace("prototype", proto.children.call(x).length(), proto.nodeKind.call(x.c[0]), proto.attribute.call(x, "b"),
            proto.namespace.call(x) is Namespace, proto.propertyIsEnumerable("children"),
            errorOf(function():void { proto.children.call({}); }));
    }

    private function names():void {
      trace("name", x.name(), x.name() is QName, x.children()[5].name() === null, x.children()[1].name() === null,
            x.children()[2].name(), x.children()[2].localName());
      // An attribute's name is an attribute name: child() with it finds the attribute.
      trace("attribute name", items(x.child(x.@a[0].name())), items(x.child(x.c[0].name())));
      var n:XML = new XML('<p:r xmlns:p="urn:p"><p:k/></p:r>');
      var qn:QName = n.name();
      trace("qualified name", qn.uri, qn.localName, n.children()[0].name().uri);
    }

    private static function nsList(a:Array):String {
      var out:Array = [];
      for each (var ns:Namespace in a) out.push(ns.prefix + "=" + ns.uri);
      return a.length + ":" + out.join(",");
    }

    private static function nsText(ns:*):String {
      if (ns === undefined) return "undefined";
      if (ns === null) return "null";
      return ns.prefix + "=" + ns.uri;
    }

    private function namespaces():void {
      var n:XML = new XML('<p:r xmlns:p="urn:p" xmlns="urn:d"><p:k xmlns:q="urn:q" q:at="1"/></p:r>');
      var k:XML = n.children()[0];
      var plain:XML = new XML("<z/>");
      trace("inScope", nsList(k.inScopeNamespaces()), nsList(n.inScopeNamespaces()), nsList(plain.inScopeNamespaces()));
      trace("declarations", nsList(k.namespaceDeclarations()), nsList(n.namespaceDeclarations()),
            nsList(plain.namespaceDeclarations()), nsList(x.children()[5].namespaceDeclarations()));
      trace("namespace", nsText(n.namespace()), nsText(k.namespace()), nsText(k.@*[0].namespace()),
            nsText(x.namespace()));
      trace("namespace prefix", nsText(k.namespace("p")), nsText(k.namespace("q")), nsText(n.namespace("q")),
            nsText(n.namespace("zz")), nsText(n.namespace(null)));
      trace("namespace null prefix", nsText(new XML('<a xmlns:null="urn:n"/>').namespace(null)));
      trace("namespace text", nsText(x.children()[5].namespace()), nsText(x.children()[1].namespace()),
            nsText(x.children()[5].namespace("p")));
    }

    // Walks over a tree nested far deeper than a native stack could follow.
    private function deepTree():void {
      var depth:int = 100000;
      var deep:XML = new XML(new Array(depth + 1).join("<a>") + "<b/>" + new Array(depth + 1).join("</a>"));
      trace("deep descendants", deep.descendants("a").length(), deep.descendants("b").length());
      var twin:XML = deep.copy();
      trace("deep copy", twin.contains(deep), twin.descendants().length());
    }
      // The error of f, and whether its message names the method.
    private static function errorNaming(f:Function, method:String):String {
      try {
        f();
      } catch (e:Error) {
        return "error " + e.errorID + " " + (e.message.indexOf("The " + method + " method") >= 0);
      }
      return "no error";
    }

    private function listQueries():void {
      var empty:XMLList = new XMLList();
      trace("empty list", empty.length(), empty.hasSimpleContent(), empty.hasComplexContent(), empty.toString() == "",
            empty.parent() === undefined, empty.contains(x));
      var singles:Array = [["childIndex", function():* { return empty.childIndex(); }],
                           ["inScopeNamespaces", function():* { return empty.inScopeNamespaces(); }],
                           ["localName", function():* { return empty.localName(); }],
                           ["name", function():* { return empty.name(); }],
                           ["namespaceDeclarations", function():* { return empty.namespaceDeclarations(); }],
                           ["nodeKind", function():* { return empty.nodeKind(); }],
                           ["namespace", function():* { return empty.namespace(); }]];
      for each (var single:Array in singles) trace("single", single[0], errorNaming(single[1], single[0]));
      trace("one item", x.d.childIndex(), x.d.nodeKind(), x.d.localName(), x.d.name() == x.d[0].name(),
            nsText(x.d.namespace()), x.d.inScopeNamespaces().length, x.d.namespaceDeclarations().length);
      trace("two items", errorNaming(function():void { x.c.nodeKind(); }, "nodeKind"));
      var texts:XMLList = x.c.text();
      trace("texts", texts.length(), texts.hasSimpleContent(), texts.hasComplexContent(), texts.toString());
      trace("mixed", x.children().hasSimpleContent(), x.children().hasComplexContent());
      var cs:XMLList = x.c;
      trace("list attribute", cs.attribute("0") === cs[0], items(cs.attribute("k")), items(cs.attributes()));
      trace("list child", items(cs.child(0)), items(cs.children()));
      trace("list elements", items(x.children().elements()), items(x.children().elements("zz")));
      var ml:XMLList = new XMLList("<a><!--1--></a><b><!--2--><?p q?>t</b>");
      trace("list filters", items(ml.comments()), items(ml.processingInstructions()),
            items(ml.processingInstructions("zz")), items(ml.text()));
      trace("list contains", cs.contains(new XML('<c k="v">two</c>')), cs.contains(new XML("<c>none</c>")),
            texts.contains("two"));
      var cc:XMLList = cs.copy();
      trace("list copy", cc.length(), cc[0] == cs[0], cc[0].parent() === undefined);
      trace("list descendants", items(x.children().descendants("c")), ml.descendants().length(),
            items(cs.descendants("@k")));
      trace("list parent", cs.parent() == x, cs.parent() === cs.parent(), x.descendants("c").parent() === undefined,
            ml.parent() === undefined);
      trace("list content", x.d.hasComplexContent(), x.c.hasComplexContent(), x.c.hasSimpleContent());
      var nl:XMLList = new XMLList("a<![CDATA[b]]><e>x<![CDATA[y]]></e>");
      nl[3] = new XML("");
      trace("normalize before", items(nl));
      trace("normalize", nl.normalize() === nl, items(nl));
    }
      // The changes the reads rely on: merging texts, replacing the children,
    // renaming, and the notification function a rename calls.
    private function changes():void {
      var nx:XML = new XML("<n>a<![CDATA[b]]><m/></n>");
      trace("changes normalize", nx.normalize() === nx, nx.children().length(), nx.toXMLString());
      var sc:XML = new XML("<s><a/><b/></s>");
      var first:String = (sc.setChildren("t") === sc) + " " + sc.toXMLString();
      sc.setChildren(new XML("<q/>"));
      trace("changes setChildren", first, sc.toXMLString());
      var ln:XML = new XML("<old/>");
      ln.setLocalName("fresh");
      var fresh:String = ln.localName();
      var bad:String = errorOf(function():void { ln.setLocalName("1a"); });
      var tx:XML = x.children()[5];
      var none:* = tx.setLocalName("zz");
      ln.setLocalName(new QName("urn:x", "qq"));
      trace("changes setLocalName", fresh, bad, none, tx.localName(), ln.localName());
      var log:Array = [];
      ln.setNotification(function(...a):void {
        log.push(a[1] + " " + a[3] + " " + a[4] + " " + (a[2] === ln) + " " + (a[0] == ln));
      });
      var isFunction:Boolean = ln.notification() is Function;
      ln.setLocalName("later");
      ln.setNotification(null);
      ln.setLocalName("quiet");
      trace("changes notification", isFunction, log.join(";"), ln.notification() === null);
      var single:XMLList = new XMLList("<u/>");
      single.setLocalName("v");
      trace("changes list", single[0].localName(),
            errorNaming(function():void { new XMLList().setChildren("x"); }, "setChildren"));
      var an:XML = new XML("<an/>");
      var added:Boolean = an.addNamespace(new Namespace("p", "urn:p")) === an;
      var declared:String = nsList(an.namespaceDeclarations());
      an.addNamespace("urn:plain");
      trace("changes addNamespace", added, declared, nsList(an.namespaceDeclarations()));
      var sn:XML = new XML('<sn a="1"/>');
      sn.setNamespace(new Namespace("s", "urn:s"));
      var own:String = sn.name().uri + " " + nsList(sn.namespaceDeclarations());
      sn.attributes()[0].setNamespace(new Namespace("t", "urn:t"));
      trace("changes setNamespace", own, sn.attributes()[0].name().uri, nsList(sn.namespaceDeclarations()),
            x.children()[1].setNamespace(undefined) === undefined);
      var ac:XML = new XML("<ac><a/></ac>");
      var appended:Boolean = ac.appendChild(new XML("<b/>")) === ac;
      ac.appendChild(new XML("<c/>"));
      trace("changes append", appended, ac.toXMLString());
      ac.prependChild(new XML("<p/>"));
      ac.insertChildAfter(ac.a[0], new XML("<x/>"));
      ac.insertChildBefore(ac.b[0], new XML("<y/>"));
      ac.insertChildAfter(null, new XML("<f/>"));
      ac.insertChildBefore(null, new XML("<l/>"));
      trace("changes insert", ac.toXMLString(), ac.insertChildAfter(new XML("<a/>"), new XML("<z/>")) === undefined,
            ac.insertChildBefore(ac.children(), new XML("<z/>")) === undefined);
      trace("changes cycle", errorOf(function():void { ac.appendChild(ac); }),
            errorOf(function():void { ac.prependChild(ac); }));
      trace("changes list append", new XMLList("<w/>").appendChild("t") is XML,
            errorNaming(function():void { new XMLList().insertChildAfter(null, "t"); }, "insertChildAfter"));
      trace("changes list namespaces", new XMLList("<w/>").addNamespace(new Namespace("w", "urn:w")) is XML,
            errorNaming(function():void { new XMLList().setNamespace("u"); }, "setNamespace"));
    }
  }
}
