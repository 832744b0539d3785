package {
  import flash.display.Sprite;

  // XML and XMLList objects: the settings and construction of the classes,
  // the E4X meaning of reads, writes, deletes, calls and enumeration, and
  // the QName and Namespace constructors.
  public class XmlObjects extends Sprite {
    public function XmlObjects() {
      settings();
      XML.prettyPrinting = false;
      construction();
      indexNames();
      reads();
      writes();
      listWrites();
      calls();
      enumeration();
      names();
      defaultNamespace();
      trace("abc".split("", 2));
    }

    private function settings():void {
      var s:Object = XML.settings();
      trace("fresh", s.ignoreComments, s.ignoreProcessingInstructions, s.ignoreWhitespace, s.prettyIndent,
            s.prettyPrinting);
      XML.prettyIndent = -1;
      trace("indent", XML.prettyIndent, new XML("<a><b/></a>").toXMLString());
      var big:Number = 4294967297;
      XML.prettyIndent = big;
      trace("indent", XML.prettyIndent);
      XML.prettyIndent = NaN;
      trace("indent", XML.prettyIndent);
      XML.prettyIndent = 1;
      trace(new XML("<a><b/></a>").toXMLString());
      XML.ignoreComments = false;
      XML.ignoreWhitespace = false;
      XML.prettyPrinting = false;
      XML.setSettings();
      s = XML.settings();
      trace("restored", s.ignoreComments, s.ignoreProcessingInstructions, s.ignoreWhitespace, s.prettyIndent,
            s.prettyPrinting);
    }

    private function construction():void {
      trace("empty", new XML("").localName(), new XML().toXMLString() == "", String(new XML("")) == "");
      for each (var bad:String in ["<a/><b/>", "t<a/>", "<!--c-->"]) {
        try {
          new XML(bad);
          trace("parsed", bad);
        } catch (e:TypeError) {
          trace("markup", e.errorID);
        }
      }
      XML.ignoreWhitespace = false;
      trace("spaced", new XML("  <a/>  ").localName());
      XML.ignoreWhitespace = true;
      XML.ignoreComments = false;
      trace("comments", new XML("<!--c--><a/>").localName(), new XML("<!--c-->").toXMLString());
      XML.ignoreComments = true;

      var a:XML = new XML("<a><b>1</b></a>");
      trace("call", XML(a) === a, new XML(a) === a, new XML(a) == a);
      var one:XMLList = a.b;
      trace("one", XML(one) === XML(one), XML(one) === one[0], XMLList(one) === one);
      for each (var list:XMLList in [new XMLList(), new XMLList("<a/><b/>")]) {
        try {
          XML(list);
        } catch (e:TypeError) {
          trace("list", list.length(), e.errorID);
        }
      }
      var wrapped:XMLList = XMLList(a);
      trace("wrapped", wrapped.length(), wrapped[0] === a);
      var keep:XMLList = new XMLList(a);
      var again:XMLList = new XMLList(keep);
      trace("lists", keep[0] === a, again[0] === a, again[0] == a);
    }

    private function indexNames():void {
      var x:XML = new XML("<r><b>1</b><b>2</b><c>3</c></r>");
      trace("index", x[0] === x, x[1]);
      try {
        x[0] = 5;
      } catch (e:TypeError) {
        trace("indexed", e.errorID);
      }
      trace("delete", delete x[0], x.b.length());
    }

    private function reads():void {
      var doc:XML = new XML("<r><p><i>1</i></p>text<q><i>2</i></q></r>");
      var items:XMLList = doc.*.i;
      trace("items", items.length(), items.toXMLString());
      // The write lands in q, the last part that contributed.
      items[items.length()] = "3";
      trace(doc.toXMLString());
    }

    private function writes():void {
      var e:XML = new XML("<e/>");
      e.@a = new XMLList("<x>a</x><x>b</x>");
      trace("joined", e.@a);
      var two:XML = new XML('<t xmlns:n="urn:n" n:a="1" a="2" z="0"/>');
      two.@*::a = "v";
      trace("attributes", two.@*.length(), two.@*[0], two.@*[1]);
      var k:XML = new XML("<k><b>1</b><c/><b>2</b></k>");
      k.b = "t";
      trace(k.toXMLString());
      k.b = "";
      trace(k.toXMLString());
      var m:XML = new XML("<m><a/></m>");
      m.b = new XML("<c>1</c>");
      trace(m.toXMLString());
      m["1a"] = "x";
      trace(m.toXMLString());
    }

    private function listWrites():void {
      var w:XML = new XML("<w><b>1</b><x/></w>");
      var bs:XMLList = w.b;
      bs[bs.length()] = "2";
      trace(bs.length(), w.toXMLString());
      var at:XML = new XML('<v a="1"/>');
      var attrs:XMLList = at.@a;
      attrs[attrs.length()] = "2";
      trace(at.toXMLString());
      var lone:XMLList = new XMLList("text");
      lone[0] = "<c/>";
      trace("lone", lone[0].localName(), lone.toXMLString());
      var pt:XML = new XML("<p>old</p>");
      var texts:XMLList = pt.*;
      texts[0] = "<c/>";
      trace("parented", pt.toXMLString(), texts[0].localName(), String(texts[0]));
      var pair:XMLList = new XMLList("<a/><b/>");
      try {
        pair.x = 1;
      } catch (e:TypeError) {
        trace("pair", e.errorID);
      }
      var empty:XMLList = new XMLList();
      empty.x = 1;
      trace("empty", empty.length());
      // A new item for an attribute wildcard has no name to take: nothing is made.
      var na:XML = new XML("<n/>");
      var wild:XMLList = na.@*;
      wild[0] = "v";
      trace("wildcard", na.toXMLString(), wild.length());
    }

    private function calls():void {
      var tx:XML = new XML("hello");
      trace(tx.toUpperCase());
      var one:XMLList = new XMLList("<o>mixed</o>");
      trace(one.toUpperCase());
      try {
        new XML("<m><a/></m>").toUpperCase();
      } catch (e:TypeError) {
        trace("complex", e.errorID);
      }
    }

    private function enumeration():void {
      var three:XMLList = new XMLList("<a/><b/><c/>");
      var keys:Array = [];
      for (var key:String in three) keys.push(key);
      trace("list keys", keys.join(","));
      var x:XML = new XML("<x><y/></x>");
      keys = [];
      for (key in x) keys.push(key);
      trace("xml keys", keys.join(","));
      for each (var v:* in x) trace("xml value", v === x);
    }

    // Names read in by the object operations take the running function's
    // default XML namespace.
    private function defaultNamespace():void {
      var d:XML = new XML('<r xmlns="urn:d"><b>1</b></r>');
      default xml namespace = "urn:d";
      d.c = "2";
      trace("default", d.b.length(), d.c.length(), d.toXMLString());
    }

    private function names():void {
      var any:QName = new QName("*");
      trace("any", any.uri, any.localName, any);
      var x:XML = new XML('<r><b/><c xmlns="urn:c"/></r>');
      trace("matches", x[any].length());
      var star:QName = new QName("urn:x", "*");
      trace("literal", star.uri, star.localName, star);
      var anyNs:QName = new QName(null, "n");
      trace("null", anyNs.uri, anyNs.localName, anyNs);
      var q:QName = new QName("urn:q", "loc");
      var keys:Array = [];
      for (var key:String in q) keys.push(key);
      var values:Array = [];
      for each (var v:* in q) values.push(v);
      trace("qname", keys.join(","), values.join(","));
      trace("same", QName(q) === q, new QName(q) === q, new QName(q) == q);
      var pub:QName = new QName("a");
      trace("public", pub.uri === "", pub);

      var both:Namespace = new Namespace("", "");
      trace("empty", both.prefix === "", both.uri === "");
      try {
        new Namespace("p", "");
      } catch (e:TypeError) {
        trace("prefix", e.errorID);
      }
      var noPrefix:Namespace = new Namespace(undefined, "urn:u");
      trace("undefined", noPrefix.prefix, noPrefix.uri);
      var badPrefix:Namespace = new Namespace("1x", "urn:v");
      trace("1x", badPrefix.prefix, badPrefix.uri);
      var named:Namespace = new Namespace("p", "urn:w");
      trace("named", named.prefix, named.uri);
      var fromAny:Namespace = new Namespace(new QName(null, "z"));
      trace("from any", fromAny.uri === "", fromAny.prefix === "");
    }
  }
}
