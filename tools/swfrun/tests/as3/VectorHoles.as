package {
  import flash.display.Sprite;

  // The new slots of vectors whose element class admits null read as null;
  // what a read gives in a typed local, an untyped local and an argument is
  // the same whether or not the optimizer rewrote the code.
  public class VectorHoles extends Sprite {
    public function VectorHoles() {
      var flags:Vector.<Boolean> = new Vector.<Boolean>(2);
      flags.push(true);
      for (var i:int = 0; i < flags.length; ++i) {
        var typed:Boolean = flags[i];
        var untyped:* = flags[i];
        trace("Boolean", i, typed, untyped, untyped === null, booleanArgument(flags[i]), !flags[i], flags[i] ? "yes" : "no");
      }
      var texts:Vector.<String> = new Vector.<String>(1);
      texts.push("t");
      for (i = 0; i < texts.length; ++i) {
        var text:String = texts[i];
        var anyText:* = texts[i];
        trace("String", i, text, text === null, anyText === null, stringArgument(texts[i]), "<" + texts[i] + ">");
      }
      var sprites:Vector.<Sprite> = new Vector.<Sprite>(1);
      var sprite:Sprite = sprites[0];
      trace("Sprite", sprite, sprite === null, sprites[0] == null);
      var numbers:Vector.<Number> = new Vector.<Number>(1);
      var counts:Vector.<uint> = new Vector.<uint>(1);
      var n:Number = numbers[0];
      var c:uint = counts[0];
      trace("Number", n, numbers[0] + 1, "uint", c, counts[0] + 1);
    }

    private function booleanArgument(b:Boolean):Boolean { return b; }

    private function stringArgument(s:String):String { return s; }
  }
}
