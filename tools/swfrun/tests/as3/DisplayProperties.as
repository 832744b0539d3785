package {
  import flash.display.DisplayObject;
  import flash.display.MovieClip;
  import flash.display.Sprite;
  import flash.geom.Rectangle;

  // The document class of a two-frame timeline (display_properties.swfasm.in):
  // frame 1 places a clip of DisplayPropertiesBox holding a 10 x 10 px
  // square. Frame 2 runs the property table over a sprite no list holds,
  // the timeline's clip and the document itself.
  public class DisplayProperties extends MovieClip {
    // Set by the clip's own constructor.
    public static var box:MovieClip;
    private static const TIMELINE_CLASSES:Array = [DisplayPropertiesBox];

    public function DisplayProperties() {
      addFrameScript(1, frame2);
    }

    // Each row: the property, the value written, the value read back.
    private static function table(target:DisplayObject, property:String, writes:Array):void {
      for each (var value:* in writes) {
        target[property] = value;
        trace(property, value, "->", target[property]);
      }
    }

    private static function nameError(target:DisplayObject, value:String):String {
      try {
        target.name = value;
      } catch (e:Error) {
        return e.errorID + " " + e.message + " name still " + target.name;
      }
      return "no error, name " + target.name;
    }

    private function frame2():void {
      stop();
      var s:Sprite = new Sprite();
      table(s, "x", [1.23, -1.23, NaN, 1e12, -Infinity, 0.04]);
      table(s, "y", [10.07, -0.06]);
      table(s, "rotation", [270, -270, 180, -180, 540, 45.5]);
      table(s, "alpha", [0.3, 1000, -0.001, NaN, 0.5]);
      table(s, "scaleX", [2, -0.5]);
      table(s, "visible", [false, true]);
      table(s, "opaqueBackground", [0x11223344, -1, "0x10", null]);
      table(s, "cacheAsBitmap", [true, false]);
      for each (var neutral:String in ["rotationX", "rotationY", "z", "scaleZ"]) table(s, neutral, [30]);
      table(s, "rotationZ", [270]);
      table(s, "name", ["abc", null]);
      trace("a null name is the string", typeof s.name, s.name == "null");
      trace("off the list: parent", s.parent, "root", s.root, "stage", s.stage);

      // Scroll rectangles lie on whole pixels (ties to even), and edges far
      // out saturate in twips.
      for each (var r:Rectangle in [new Rectangle(0.5, 1.5, 10, 10), new Rectangle(0, -2.5, 2e8, 1e12),
                                  new Rectangle(NaN, 3, 4, 5)]) {
        s.scrollRect = r;
        var back:Rectangle = s.scrollRect;
        trace("scrollRect", r.x, r.y, r.width, r.height, "->", back.x, back.y, back.width, back.height);
      }
      s.scrollRect = null;
      trace("scrollRect cleared", s.scrollRect);

      var t:Sprite = new Sprite();
      s.mask = t;
      trace("mask set", s.mask == t);
      s.mask = null;
      trace("mask cleared", s.mask);
      s.mask = s;
      trace("own mask kept", s.mask == s);

      trace("document: root is itself", root == this, "parent is the stage", parent == stage,
            "stage's root is the stage", stage.root == stage, "stage's stage", stage.stage == stage,
            "stage's parent", stage.parent);
      trace("clip: parent", box.parent == this, "root", box.root == this, "stage", box.stage == stage);
      trace("timeline clip's name:", nameError(box, "other"));
      trace("the same name again:", nameError(box, box.name));
      trace("a script sprite's name:", nameError(s, "fresh"));

      table(box, "width", [-5, NaN, 20, 0]);
      trace("after width 0: scaleX", box.scaleX);
      box.scaleX = 1;
      table(box, "height", [-1, 5]);
      trace("after height 5: scaleY", box.scaleY);
    }
  }
}
