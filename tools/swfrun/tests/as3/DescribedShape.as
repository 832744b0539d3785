package {
  // The class DescribeTypes describes: one of each kind of trait.
  public class DescribedShape extends DescribedBase implements IDescribedShape {
    public var count:int;
    public const LABEL:String = "shape";
    [Marker(level="2", "bare")]
    public var marked:Object;
    public static var shared:Number;
    public static const KIND:uint = 1;
    public namespace shaped = "urn:shape";

    public function DescribedShape(name:String, size:int = 3) {
      super();
    }

    public function get size():uint { return 0; }
    public function set size(value:uint):void {}
    public function get readOnly():String { return ""; }
    public function set writeOnly(value:Boolean):void {}

    public function run(a:String, b:* = null):void {}
    public function untyped(x:*) { return x; }
    public function area():Number { return 0; }
    shaped function inner():void {}
    public static function make():DescribedShape { return null; }
  }
}
