package {
  import flash.display.Sprite;

  // Arrays nested 200,000 deep, and vectors 50,000 deep,
  // turned to text: each level's toString calls the next, so the call depth
  // limit ends the walk with a catchable stack overflow.
  public class DeepNesting extends Sprite {
    public function DeepNesting() {
      var deep:Array = [1];
      for (var i:int = 0; i < 200000; ++i) deep = [deep];
      try {
        trace("string", String(deep).length);
      } catch (e:Error) {
        trace("string", e.errorID);
      }
      try {
        trace("join", deep.join("-").length);
      } catch (e:Error) {
        trace("join", e.errorID);
      }
      var v:Vector.<Object> = new Vector.<Object>();
      for (i = 0; i < 50000; ++i) {
        var outer:Vector.<Object> = new Vector.<Object>();
        outer.push(v);
        v = outer;
      }
      try {
        trace("vector", v.toString().length);
      } catch (e:Error) {
        trace("vector", e.errorID);
      }
      var shallow:Array = [1];
      for (i = 0; i < 100; ++i) shallow = [shallow, i];
      trace("shallow", String(shallow).length);
    }
  }
}
