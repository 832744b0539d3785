package {
  import flash.display.Sprite;
  import flash.utils.getDefinitionByName;

  // The classes of these packages that scripts cannot construct, each
  // refusing with its own name, and a script subclass of one of them.
  public class Uninstantiable extends Sprite {
    public function Uninstantiable() {
      for each (var name:String in ["flash.accessibility.Accessibility", "flash.display.DisplayObject",
                                    "flash.display.InteractiveObject", "flash.display.DisplayObjectContainer",
                                    "flash.display.Stage", "flash.display.AVM1Movie", "flash.display.MorphShape",
                                    "flash.display.Graphics", "flash.geom.Utils3D", "flash.ui.Keyboard",
                                    "flash.ui.Mouse", "flash.ui.Multitouch", "flash.ui.GameInputControl"]) {
        var cls:Class = getDefinitionByName(name) as Class;
        try {
          new cls();
          trace(name, "constructed");
        } catch (e:ArgumentError) {
          trace(name, e.errorID, e.message);
        }
      }
      try {
        new Subclass();
      } catch (e:ArgumentError) {
        trace("a subclass", e.errorID);
      }
    }
  }
}

import flash.display.InteractiveObject;

class Subclass extends InteractiveObject {
}
