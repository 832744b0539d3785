package {
  import flash.display.Sprite;

  // The benchmark's script: run(), a method of a Sprite subclass, names the
  // global class String 100,000 times (each search passes the instance and
  // the class chain from Object down to this class, none holding the name),
  // builds a string from one-unit codes that arithmetic makes Numbers, and
  // reads its length and searches it through a typed local that the
  // compiler cannot prove holds a string (100,000 calls each).
  public class StringsAndNames extends Sprite {
    public function run():int {
      var t:String = "";
      var found:int = 0;
      for (var i:int = 0; i < 100000; i++) {
        t += String.fromCharCode(97 + i % 26);
        if (t.length > 500) t = t.substring(250);
        if (t.indexOf("xyz", i % 200) >= 0) found++;
      }
      return found + t.length;
    }
  }
}
