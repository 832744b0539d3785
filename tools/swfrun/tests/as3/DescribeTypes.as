package {
  import flash.display.Sprite;
  import flash.utils.describeType;

  // describeType: the XML form of a class, of its instances and of values of
  // the built-in classes.
  public class DescribeTypes extends Sprite {
    public function DescribeTypes() {
      XML.prettyPrinting = false;
      instance();
      statics();
      values();
    }

    // The child elements as text, one per line in sorted order (the order of
    // traits within a kind is not fixed).
    private static function lines(x:XML):String {
      var out:Array = [];
      for each (var child:XML in x.children()) {
        if (child.name() == "factory") continue;
        out.push(child.toXMLString());
      }
      out.sort();
      return out.join("\n");
    }

    private static function head(x:XML):String {
      return x.name() + " name=" + x.@name + " base=" + x.@base + " isDynamic=" + x.@isDynamic + " isFinal=" +
             x.@isFinal + " isStatic=" + x.@isStatic;
    }

    private function instance():void {
      var x:XML = describeType(new DescribedShape("a"));
      trace(head(x));
      trace(lines(x));
      trace("factory:", x.factory.length());
    }

    private function statics():void {
      var x:XML = describeType(DescribedShape);
      trace(head(x));
      trace("extends:", x.extendsClass.length() > 0 ? x.extendsClass[0].@type : "none");
      trace("static members:", x.constant.(@name == "KIND").@type, x.variable.(@name == "shared").@type,
            x.method.(@name == "make").@returnType, x.accessor.(@name == "prototype").@access);
      var factory:XML = x.factory[0];
      trace("factory:", factory.@type, factory.extendsClass.length(), factory.implementsInterface.@type,
            factory.constructor.parameter.length(), factory.method.(@name == "run").parameter.length());
    }

    private function values():void {
      trace(head(describeType(5)));
      trace(head(describeType("text")));
      trace(head(describeType(null)), describeType(null).children().length());
      var arrayType:XML = describeType([]);
      trace(head(arrayType), arrayType.accessor.(@name == "length").@type, arrayType.method.(@name == "hasOwnProperty").length());
    }
  }
}
