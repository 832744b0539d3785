package {
  import flash.display.Sprite;

  // The + operator on XML and XMLList values: a new list of both operands'
  // items, left first; a null or a String operand makes it a string join.
  public class XmlAddition extends Sprite {
    public function XmlAddition() {
      XML.prettyPrinting = false;
      typed();
      untyped();
      withOthers();
    }

    private static function show(what:String, v:*):void {
      if (v is XMLList) {
        var names:Array = [];
        for each (var item:XML in v) names.push(item.name());
        trace(what, "XMLList", v.length(), names.join(","));
      } else {
        trace(what, typeof v, v);
      }
    }

    // Operands whose types the compiler and the optimizer know.
    private function typed():void {
      var a:XML = <a/>;
      var b:XML = <b>text</b>;
      var both:XMLList = a + b;
      show("XML + XML", both);
      trace("typeof", typeof both, "a + b toXMLString", both.toXMLString());
      var list:XMLList = <r><c/><d/></r>.children();
      show("XMLList + XML", list + a);
      show("XML + XMLList", a + list);
      show("XMLList + XMLList", list + list);
      show("the operand list is unchanged", list);
      list += b;
      show("XMLList += XML", list);
      var none:XMLList = new XMLList();
      show("empty + XML", none + a);
      show("empty + empty", none + none);
      var sum:XMLList = a + b;
      sum[0].@id = "1";
      trace("the items are the operands' own", a.toXMLString());
    }

    // The same through untyped locals, which the optimizer cannot type.
    private function untyped():void {
      var a:* = <a/>;
      var b:* = <b>text</b>;
      show("* XML + XML", a + b);
      var list:* = <r><c/><d/></r>.children();
      list += a;
      show("* XMLList += XML", list);
    }

    private function withOthers():void {
      var a:XML = <a>x</a>;
      var nothing:XML = null;
      show("XML + String", a + "y");
      show("String + XML", "y" + a);
      show("null XML + XML", nothing + a);
      show("XML + null XML", a + nothing);
      show("XML + 1", a + 1);
      show("XML + undefined", a + undefined);
    }
  }
}
