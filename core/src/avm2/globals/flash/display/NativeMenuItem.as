package flash.display {
  import flash.events.EventDispatcher;

  // The base of ContextMenuItem: whether the item can be chosen.
  public class NativeMenuItem extends EventDispatcher {
    private var _enabled:Boolean = true;

    public function NativeMenuItem() {
    }

    public function get enabled():Boolean { return _enabled; }
    public function set enabled(value:Boolean):void { _enabled = value; }
  }
}
