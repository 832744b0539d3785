package {
  import flash.display.Sprite;

  // The XML methods that change a tree: appending strings, replace, setName
  // and removeNamespace, their one-item XMLList forms, and the prototype
  // functions of the changing methods. Built at SWF 9, 10 and 21, whose
  // rules for the added value differ.
  public class XmlChanges extends Sprite {
    public function XmlChanges() {
      XML.prettyPrinting = false;
      XML.ignoreComments = false;
      XML.ignoreProcessingInstructions = false;
      appending();
      replacing();
      renaming();
      removingNamespaces();
      listForms();
      listNormalize();
      prototypeFunctions();
    }

    private static function errorOf(f:Function):String {
      try {
        f();
      } catch (e:Error) {
        return "error " + e.errorID;
      }
      return "no error";
    }

    // An object whose string conversion is counted.
    private static function probe(log:Array, text:String):Object {
      return {toString: function():String {
        log.push(text);
        return text;
      }};
    }

    private function appending():void {
      var a:XML = new XML("<a><b/></a>");
      a.appendChild("t");
      trace("append string", a.toXMLString(), a.children().length(), a.children()[1].nodeKind());
      a.appendChild("<c/>");
      trace("append markup", a.toXMLString());
      var e:XML = new XML("<e/>");
      e.appendChild("u");
      e.appendChild(new XML("<v/>"));
      e.appendChild("w");
      trace("append mixed", e.toXMLString());
      var src:XML = new XML("<s><m/></s>");
      var dst:XML = new XML("<d/>");
      dst.appendChild(src.m[0]);
      trace("append moves", src.toXMLString(), dst.toXMLString());
      // Appending follows the last child to the parent it now has.
      src.appendChild("t");
      trace("append after move", src.toXMLString(), dst.toXMLString());
      var du:XML = new XML("<u><k/><j/></u>");
      du.appendChild(du.k[0]);
      du.appendChild("z");
      trace("append repeated child", du.toXMLString());
      var ls:XML = new XML("<l><k/></l>");
      ls.appendChild(new XMLList("<x/><y/>"));
      trace("append list", ls.toXMLString());
    }

    private function replacing():void {
      var r:XML = new XML("<r><a/><b/><c/></r>");
      r.replace("2", new XML("<n/>"));
      trace("replace index", r.toXMLString());
      var rb:XML = new XML("<r><b>1</b><x/><b>2</b><b>3</b></r>");
      var same:Boolean = rb.replace("b", new XML("<n/>")) === rb;
      trace("replace name", same, rb.toXMLString());
      var none:XML = new XML("<r><x/></r>");
      trace("replace no match", none.replace("b", new XML("<n/>")) === none, none.toXMLString());
      var v:XML = new XML("<v/>");
      var rc:XML = new XML("<r><a/></r>");
      rc.replace(0, v);
      v.@k = "1";
      trace("replace copies", rc.toXMLString(), v.parent() === undefined);
      var rl:XML = new XML("<r><a/><b/></r>");
      rl.replace("a", new XMLList("<p/><q/>"));
      trace("replace list", rl.toXMLString());
      var rp:XML = new XML("<r><a/></r>");
      rp.replace("5", new XML("<z/>"));
      trace("replace past end", rp.toXMLString());
      var rs:XML = new XML("<r><a/></r>");
      rs.replace("a", "<s>t</s>");
      trace("replace string", rs.toXMLString(), rs.children()[0].nodeKind());
      var looked:Array = [];
      var tx:XML = new XML("<r>t</r>").children()[0];
      trace("replace text", tx.replace("0", probe(looked, "p")) === tx, looked.length);
      trace("replace null", errorOf(function():void { r.replace(null, "x"); }),
            errorOf(function():void { r.replace(undefined, "x"); }));
      // The value's conversion changes the children the name is looked for in.
      var rt:XML = new XML("<r><a/><b/></r>");
      var sneaky:Object = {toString: function():String {
        rt.setChildren(new XML("<b/>"));
        return "<s/>";
      }};
      rt.replace("b", sneaky);
      trace("replace conversion", rt.toXMLString());
    }

    private function renaming():void {
      var sn:XML = new XML('<p:o xmlns:p="urn:p"/>');
      sn.setName("fresh");
      trace("setName string", sn.name().uri == "", sn.localName(), sn.toXMLString());
      sn.setName(new QName("urn:q", "qq"));
      trace("setName qname", sn.name().uri, sn.localName());
      sn.setName(new QName(null, "x"));
      trace("setName any namespace", sn.name().uri == "", sn.localName());
      sn.setName(new QName(new Namespace("w", "urn:w"), "y"));
      trace("setName namespace", sn.name().uri, sn.localName(), sn.namespaceDeclarations().length);
      var pi:XML = new XML("<r><?old data?></r>").children()[0];
      pi.setName(new QName("urn:z", "newpi"));
      trace("setName pi", pi.localName(), pi.name().uri == "", pi.toXMLString());
      var looked:Array = [];
      var tx:XML = new XML("<r>t</r>").children()[0];
      trace("setName text", tx.setName(probe(looked, "zz")) === undefined, tx.localName() === null, looked.length);
      trace("setName invalid", errorOf(function():void { sn.setName("1a"); }), sn.localName());
      var at:XML = new XML('<r k="1"/>').attributes()[0];
      at.setName("j");
      trace("setName attribute", at.localName(), at.name().uri == "", at.parent().toXMLString());
      var log:Array = [];
      var nn:XML = new XML("<old/>");
      nn.setNotification(function(...a):void {
        log.push(a[1] + " " + (a[3] is QName) + " " + a[3] + " " + a[4] + " " + (a[2] === nn));
        // A listener that changes the node it hears about.
        if (log.length == 1) a[0].appendChild(new XML("<k/>"));
      });
      nn.setName(new QName("urn:n", "renamed"));
      nn.setLocalName("again");
      trace("setName notification", log.join(";"), nn.children().length(), nn.localName());
    }

    private static function declarations(x:XML):String {
      var out:Array = [];
      for each (var ns:Namespace in x.namespaceDeclarations()) out.push(ns.prefix + "=" + ns.uri);
      return "[" + out.join(",") + "]";
    }

    private function removingNamespaces():void {
      var rn:XML = new XML('<r xmlns:p="urn:p" xmlns:q="urn:q"><c xmlns:q="urn:q"/></r>');
      var same:Boolean = rn.removeNamespace(new Namespace("q", "urn:q")) === rn;
      trace("removeNamespace prefix", same, rn.toXMLString());
      var used:XML = new XML('<r xmlns:p="urn:p"><c xmlns:p="urn:p" p:at="1"/></r>');
      used.removeNamespace(new Namespace("p", "urn:p"));
      trace("removeNamespace attribute", declarations(used), declarations(used.c[0]));
      var own:XML = new XML('<p:r xmlns:p="urn:p"><c/></p:r>');
      own.removeNamespace(new Namespace("p", "urn:p"));
      trace("removeNamespace own", declarations(own));
      var uri:XML = new XML('<r xmlns:a="urn:q" xmlns:b="urn:q" xmlns:c="urn:c"><k xmlns:d="urn:q"/></r>');
      uri.removeNamespace("urn:q");
      trace("removeNamespace uri", declarations(uri), uri.k[0].namespaceDeclarations().length);
      var other:XML = new XML('<r xmlns:a="urn:q"/>');
      other.removeNamespace(new Namespace("b", "urn:q"));
      trace("removeNamespace other prefix", declarations(other));
      var looked:Array = [];
      var tx:XML = new XML("<r>t</r>").children()[0];
      trace("removeNamespace text", tx.removeNamespace(probe(looked, "urn:x")) === tx, looked.length);
      var counted:XML = new XML('<r xmlns:p="urn:p"><a/><b><c/></b></r>');
      counted.removeNamespace(probe(looked, "urn:p"));
      trace("removeNamespace conversions", looked.length, declarations(counted));
      var depth:int = 100000;
      var deep:XML = new XML(new Array(depth + 1).join("<a>") + '<b xmlns:p="urn:p"/>' +
                             new Array(depth + 1).join("</a>"));
      deep.removeNamespace(new Namespace("p", "urn:p"));
      trace("removeNamespace deep", deep.descendants("b")[0].namespaceDeclarations().length);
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

    private function listForms():void {
      var one:XMLList = new XMLList("<o><a/></o>");
      var replaced:Boolean = one.replace("a", new XML("<z/>")) === one[0];
      one.setName("renamed");
      var removed:Boolean = one.removeNamespace("urn:x") === one[0];
      trace("list forms", replaced, removed, one.toXMLString());
      var empty:XMLList = new XMLList();
      var two:XMLList = new XMLList("<a/><b/>");
      var singles:Array = [["replace", function(l:XMLList):* { return l.replace("a", "x"); }],
                           ["setName", function(l:XMLList):* { return l.setName("x"); }],
                           ["removeNamespace", function(l:XMLList):* { return l.removeNamespace("urn:x"); }]];
      for each (var single:Array in singles)
        trace("list single", single[0], errorNaming(function():void { single[1](empty); }, single[0]),
              errorNaming(function():void { single[1](two); }, single[0]));
    }

    private static function texts(l:XMLList):String {
      var out:Array = [];
      for (var i:int = 0; i < l.length(); i++) out.push(l[i].toXMLString());
      return l.length() + " " + out.join("|");
    }

    // Normalizing a list also merges the texts in their parents.
    private function listNormalize():void {
      var p:XML = new XML("<p/>");
      p.appendChild("a");
      p.appendChild("b");
      p.appendChild(new XML("<e/>"));
      p.appendChild("c");
      var l:XMLList = p.children();
      trace("list normalize parents", l.normalize() === l, texts(l), p.toXMLString());
      // The same text node three times (from SWF 21 on, appending a child
      // moves it instead).
      var q:XML = new XML("<q>a</q>");
      var t:XML = q.children()[0];
      q.appendChild(t);
      q.appendChild(t);
      var repeated:XMLList = q.children();
      var before:String = texts(repeated);
      repeated.normalize();
      trace("list normalize repeated", before, texts(repeated), q.toXMLString(), t.parent() === undefined);
    }

    private function prototypeFunctions():void {
      var proto:Object = XML.prototype;
      var px:XML = new XML("<p><a/></p>");
      proto.appendChild.call(px, new XML("<b/>"));
      proto.setName.call(px, "q");
      proto.replace.call(px, "a", new XML("<c/>"));
      proto.prependChild.call(px, new XML("<f/>"));
      proto.insertChildAfter.call(px, null, new XML("<g/>"));
      proto.insertChildBefore.call(px, null, new XML("<l/>"));
      proto.setLocalName.call(px, "s");
      proto.addNamespace.call(px, new Namespace("n", "urn:n"));
      proto.removeNamespace.call(px, new Namespace("n", "urn:n"));
      proto.setChildren.call(px.c[0], "t");
      trace("prototype changes", px.toXMLString());
      var nx:XML = new XML("<n><u/></n>");
      nx.appendChild("a");
      nx.appendChild("b");
      proto.normalize.call(nx);
      proto.setNamespace.call(nx, new Namespace("m", "urn:m"));
      proto.setNotification.call(nx, null);
      trace("prototype namespace", nx.children().length(), nx.name().uri, nx.notification() === null);
      var hidden:Array = [];
      for (var k:String in proto) hidden.push(k);
      trace("prototype hidden", hidden.length, errorOf(function():void { proto.setName.call({}, "x"); }),
            errorOf(function():void { proto.replace.call(new XMLList("<a/><b/>"), "a", "x"); }));
    }
  }
}
