package {
  import flash.display.Sprite;

  // JSON text nested a million levels deep, and values nested 200,000 and
  // 100,000 deep: the reader refuses what passes its nesting limit, the
  // writer stops at the call depth limit.
  public class DeepJson extends Sprite {
    public function DeepJson() {
      var open:String = "[";
      var close:String = "]";
      for (var i:int = 0; i < 20; ++i) {
        open += open;
        close += close;
      }
      trace("text", open.length + close.length);
      try {
        JSON.parse(open + close);
        trace("parsed");
      } catch (e:SyntaxError) {
        trace("parse", e.errorID);
      }
      var deep:Array = [];
      for (i = 0; i < 200000; ++i) deep = [deep];
      try {
        JSON.stringify(deep);
        trace("written");
      } catch (e:Error) {
        trace("stringify", e.errorID);
      }
      var object:Object = {};
      for (i = 0; i < 100000; ++i) object = {a: object};
      try {
        JSON.stringify(object);
        trace("written");
      } catch (e:Error) {
        trace("stringify", e.errorID);
      }
    }
  }
}
