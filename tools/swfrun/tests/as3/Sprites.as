package {
  import flash.display.Shape;
  import flash.display.Sprite;
  import flash.geom.Rectangle;
  import flash.media.SoundTransform;
  import flash.ui.ContextMenu;

  // The interactive switches of a sprite, the sprite's own fields, its
  // Graphics object, sound transform and drag; a shape's Graphics object.
  public class Sprites extends Sprite {
    public function Sprites() {
      interactive();
      sprites();
      sounds();
      dragging();
    }

    private function failure(action:Function):String {
      try {
        action();
      } catch (e:Error) {
        return e.name + " " + e.errorID + " " + e.message;
      }
      return "none";
    }

    private function interactive():void {
      var s:Sprite = new Sprite();
      trace("tabIndex", s.tabIndex);
      s.tabIndex = 3;
      trace("tabIndex = 3", s.tabIndex);
      s.tabIndex = -1;
      trace("tabIndex = -1", s.tabIndex);
      s.tabIndex = 5;
      trace("tabIndex = -2", failure(function():void { s.tabIndex = -2; }), s.tabIndex);
      trace("focusRect", s.focusRect);
      s.focusRect = true;
      trace("focusRect = true", s.focusRect);
      s.focusRect = 5;
      trace("focusRect = 5", s.focusRect);
      s.focusRect = null;
      trace("focusRect = null", s.focusRect);
      trace("tabEnabled", s.tabEnabled);
      s.tabEnabled = true;
      trace("tabEnabled = true", s.tabEnabled);
      trace("mouseEnabled", s.mouseEnabled, "doubleClickEnabled", s.doubleClickEnabled);
      s.doubleClickEnabled = true;
      s.mouseEnabled = false;
      trace("mouseEnabled = false", s.mouseEnabled, "doubleClickEnabled", s.doubleClickEnabled);
      var menu:ContextMenu = new ContextMenu();
      trace("contextMenu", s.contextMenu);
      s.contextMenu = menu;
      trace("contextMenu kept", s.contextMenu == menu);
    }

    private function sprites():void {
      var s:Sprite = new Sprite();
      trace("a new sprite is off the list", s.parent, s.stage, s.numChildren);
      trace("graphics is one object", s.graphics == s.graphics, s.graphics != null);
      var shape:Shape = new Shape();
      trace("a shape's graphics is one object", shape.graphics == shape.graphics, shape.graphics != s.graphics);
      trace("buttonMode", s.buttonMode, "useHandCursor", s.useHandCursor);
      s.buttonMode = true;
      s.useHandCursor = false;
      trace("switched", s.buttonMode, s.useHandCursor);
      var area:Sprite = new Sprite();
      trace("hitArea", s.hitArea, "dropTarget", s.dropTarget);
      s.hitArea = area;
      trace("hitArea set", s.hitArea == area);
      s.hitArea = null;
      trace("hitArea cleared", s.hitArea);
    }

    private function sounds():void {
      var s:Sprite = new Sprite();
      trace("soundTransform", s.soundTransform.volume, s.soundTransform.pan);
      s.soundTransform = new SoundTransform(0.5);
      trace("volume 0.5", s.soundTransform.volume);
      s.soundTransform = new SoundTransform(0.333);
      trace("volume 0.333", s.soundTransform.volume);
      var mixed:SoundTransform = new SoundTransform();
      mixed.leftToRight = 0.257;
      mixed.rightToLeft = -0.5;
      s.soundTransform = mixed;
      trace("mixed", s.soundTransform.leftToRight, s.soundTransform.rightToLeft);
      trace("soundTransform = null", failure(function():void { s.soundTransform = null; }));
    }

    private function dragging():void {
      var a:Sprite = new Sprite();
      var b:Sprite = new Sprite();
      addChild(a);
      addChild(b);
      a.x = 200;
      a.y = 75;
      a.startDrag(false, new Rectangle(100, 100, -50, -50));
      b.stopDrag();
      trace("dragged into the bounds", a.x, a.y);
      a.x = 0;
      a.stopDrag();
      trace("the drag ended with another's stopDrag", a.x, a.y);
      removeChild(a);
      removeChild(b);
    }
  }
}
