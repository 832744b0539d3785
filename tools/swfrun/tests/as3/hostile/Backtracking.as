package {
  import flash.display.Sprite;

  // Patterns that backtrack without end on a long subject.
  public class Backtracking extends Sprite {
    public function Backtracking() {
      var subject:String = "a";
      for (var i:int = 0; i < 16; ++i) subject += subject;
      var patterns:Array = [/(a+)+b/, /(a|aa)+$/, /^(a*)*$/, /(a|a?)+b/, /((a+)*)+c/];
      for each (var re:RegExp in patterns) {
        try {
          trace(re.source, re.test(subject));
        } catch (e:Error) {
          trace(re.source, e.errorID);
        }
      }
      try {
        trace("replace", subject.replace(/(a+)+b/g, "-").length);
      } catch (e:Error) {
        trace("replace", e.errorID);
      }
    }
  }
}
