package {
  import flash.display.Sprite;
  import flash.display.StageAlign;
  import flash.display.StageDisplayState;
  import flash.display.StageScaleMode;
  import flash.events.Event;

  // The stage's settings as scripts set and read them: the name rules, the
  // clamps, the fixed answers, focus, invalidation and the stage's
  // tabChildren; the enumeration classes.
  public class StageNatives extends Sprite {
    private var renders:int = 0;
    private var frames:int = 0;

    public function StageNatives() {
      names();
      numbers();
      switches();
      focusing();
      constants();
      stage.addEventListener(Event.RENDER, function(e:Event):void { renders++; });
      stage.invalidate();
      stage.invalidate();
      addEventListener(Event.ENTER_FRAME, counted);
    }

    private function counted(e:Event):void {
      if (++frames < 3) return;
      trace("render events after two invalidate calls", renders);
      removeEventListener(Event.ENTER_FRAME, counted);
    }

    private function failure(action:Function):String {
      try {
        action();
      } catch (e:Error) {
        return e.name + " " + e.errorID + " " + e.message;
      }
      return "none";
    }

    private function names():void {
      stage.scaleMode = "NOSCALE";
      trace("scaleMode = NOSCALE", stage.scaleMode);
      trace("scaleMode = no_scale", failure(function():void { stage.scaleMode = "no_scale"; }), stage.scaleMode);
      trace("scaleMode = null", failure(function():void { stage.scaleMode = null; }), stage.scaleMode);
      stage.scaleMode = "exactfit";
      trace("scaleMode = exactfit", stage.scaleMode);
      stage.align = "tl";
      trace("align = tl", stage.align);
      stage.align = "xyz";
      trace("align = xyz", "[" + stage.align + "]");
      stage.align = "RBTL";
      trace("align = RBTL", stage.align);
      stage.quality = "16X16LINEAR";
      trace("quality = 16X16LINEAR", stage.quality);
      stage.quality = "bogus";
      trace("quality = bogus", stage.quality);
      stage.quality = "Low";
      trace("quality = Low", stage.quality);
      trace("displayState", stage.displayState);
      trace("displayState = bogus", failure(function():void { stage.displayState = "bogus"; }), stage.displayState);
      trace("displayState = null", failure(function():void { stage.displayState = null; }));
      stage.displayState = "NORMAL";
      trace("displayState = NORMAL", stage.displayState);
    }

    private function numbers():void {
      stage.frameRate = 0;
      trace("frameRate = 0", stage.frameRate);
      stage.frameRate = 5000;
      trace("frameRate = 5000", stage.frameRate);
      stage.frameRate = NaN;
      trace("frameRate = NaN", stage.frameRate);
      stage.frameRate = 30;
      trace("frameRate = 30", stage.frameRate);
      var width:int = stage.stageWidth;
      var height:int = stage.stageHeight;
      stage.stageWidth = 10;
      stage.stageHeight = 10;
      trace("stageWidth = 10", stage.stageWidth == width, stage.stageHeight == height);
      stage.color = 0x80FF0000;
      trace("color = 0x80FF0000", stage.color);
      stage.color = 0x123456;
      trace("color = 0x123456", stage.color.toString(16));
    }

    private function switches():void {
      trace("stageFocusRect", stage.stageFocusRect, "showDefaultContextMenu", stage.showDefaultContextMenu);
      stage.stageFocusRect = false;
      stage.showDefaultContextMenu = false;
      trace("switched off", stage.stageFocusRect, stage.showDefaultContextMenu);
      trace("full screen", stage.fullScreenWidth, stage.fullScreenHeight, stage.allowsFullScreen,
            stage.allowsFullScreenInteractive);
      trace("stage.x = 5", failure(function():void { stage.x = 5; }), stage.x);
      trace("stage.name = s", failure(function():void { stage.name = "s"; }));
      stage.tabChildren = false;
      trace("stage.tabChildren = false", stage.tabChildren, tabChildren);
      tabChildren = true;
    }

    private function focusing():void {
      var s:Sprite = new Sprite();
      addChild(s);
      trace("focus", stage.focus);
      stage.focus = s;
      trace("focus = s", stage.focus == s);
      stage.focus = null;
      trace("focus = null", stage.focus);
      removeChild(s);
    }

    private function constants():void {
      trace(StageAlign.TOP, StageAlign.BOTTOM, StageAlign.LEFT, StageAlign.RIGHT, StageAlign.TOP_LEFT,
            StageAlign.TOP_RIGHT, StageAlign.BOTTOM_LEFT, StageAlign.BOTTOM_RIGHT);
      trace(StageScaleMode.EXACT_FIT, StageScaleMode.NO_BORDER, StageScaleMode.NO_SCALE, StageScaleMode.SHOW_ALL);
      trace(StageDisplayState.FULL_SCREEN, StageDisplayState.FULL_SCREEN_INTERACTIVE, StageDisplayState.NORMAL);
    }
  }
}
