package flash.display {
  import flash.events.EventDispatcher;

  // The base of ContextMenu; a stand-alone player has no other native menus.
  public class NativeMenu extends EventDispatcher {
    public function NativeMenu() {
    }
  }
}
