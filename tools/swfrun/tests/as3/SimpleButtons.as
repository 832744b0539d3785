package {
  import flash.display.DisplayObject;
  import flash.display.MovieClip;
  import flash.display.Shape;
  import flash.display.SimpleButton;
  import flash.display.Sprite;
  import flash.events.Event;

  // SimpleButtons made by script and placed by the timeline (see
  // simple_buttons.swfasm.in): states read back, replaced and refused.
  public class SimpleButtons extends MovieClip {
    // The timeline's button, set by its placement.
    public var btn:SimpleButton;

    private static function kind(object:DisplayObject):String {
      if (object == null) return "null";
      if (object is MovieClip) return "MovieClip(" + MovieClip(object).numChildren + ")";
      if (object is Shape) return "Shape";
      return String(object);
    }

    private static function listen(object:DisplayObject, log:Array):void {
      for each (var type:String in ["added", "removed", "addedToStage", "removedFromStage"]) {
        object.addEventListener(type, function (e:Event):void {
          if (e.target == e.currentTarget) log.push(e.type);
        });
      }
    }

    public function SimpleButtons() {
      var empty:SimpleButton = new SimpleButton();
      trace("empty:", empty.upState, empty.overState, empty.downState, empty.hitTestState);
      trace("flags:", empty.enabled, empty.trackAsMenu, empty.useHandCursor);
      trace("named:", /^instance\d+$/.test(empty.name));
      var next:SimpleButton = new SimpleButton();
      trace("names grow:", int(next.name.substr(8)) == int(empty.name.substr(8)) + 1);

      var up:Shape = new Shape(), over:Shape = new Shape(), down:Shape = new Shape(), hit:Shape = new Shape();
      var four:SimpleButton = new SimpleButton(up, over, down, hit);
      trace("four:", four.upState == up, four.overState == over, four.downState == down, four.hitTestState == hit);
      trace("parents:", up.parent == four, over.parent, down.parent, hit.parent);
      var partial:SimpleButton = new SimpleButton(null, over);
      trace("partial:", partial.upState, partial.overState == over, "taken from the first:", four.overState == over);

      four.upState = null;
      trace("up null:", four.upState, up.parent);

      four.trackAsMenu = true;
      four.useHandCursor = false;
      four.enabled = false;
      trace("set flags:", four.enabled, four.trackAsMenu, four.useHandCursor);

      // A state taken from a container while the button shows Up: out of
      // the container, parented to nothing, no "added" until shown.
      var holder:Sprite = new Sprite();
      var moved:Sprite = new Sprite();
      var log:Array = [];
      holder.addChild(moved);
      listen(moved, log);
      var shown:SimpleButton = new SimpleButton();
      shown.overState = moved;
      trace("over while up:", moved.parent, holder.numChildren, "events:", log.join(","));
      shown.upState = moved;
      trace("then up:", moved.parent == shown, "events:", log.join(","));
      log.length = 0;
      shown.upState = null;
      trace("up to null:", moved.parent, "events:", log.join(","));

      // A state that would make the button its own ancestor is refused.
      var outer:Sprite = new Sprite();
      var inner:Sprite = new Sprite();
      var nested:SimpleButton = new SimpleButton(new Shape());
      outer.addChild(inner);
      inner.addChild(nested);
      for each (var offered:DisplayObject in [nested, inner, outer]) {
        try {
          nested.upState = offered;
          trace("offered", offered == nested ? "itself" : offered.name, "taken");
        } catch (e:ArgumentError) {
          trace("offered", offered == nested ? "itself" : offered == inner ? "parent" : "grandparent", "->",
                e.errorID, "kept:", kind(nested.upState), nested.parent == inner);
        }
      }

      var bound:BoundButton = new BoundButton();
      trace("bound:", kind(bound.upState), kind(bound.overState), kind(bound.downState), kind(bound.hitTestState));

      addEventListener(Event.EXIT_FRAME, placed);
    }

    private function placed(e:Event):void {
      removeEventListener(Event.EXIT_FRAME, placed);
      var btn:SimpleButton = getChildByName("btn") as SimpleButton;
      trace("placed:", btn is BoundButton, btn.name, this.btn == btn, btn.x, btn.y);
      trace("states:", kind(btn.upState), kind(btn.overState), kind(btn.downState), kind(btn.hitTestState));
      trace("shown:", btn.upState.parent == btn, btn.overState.parent, btn.downState.parent,
            btn.hitTestState.parent);
      trace("size:", btn.width, btn.height);
      var down:MovieClip = btn.downState as MovieClip;
      trace("down children:", down.getChildAt(0).x, down.getChildAt(1).x, down.getChildAt(1).parent == down);
    }
  }
}
