package flash.ui {
  import __kestrune__.stub_method;
  import flash.display.NativeMenu;
  import flash.net.URLRequest;

  // The menu a movie gives an interactive object (its contextMenu). No menu is
  // ever shown here, so the menu is a record: its custom items, which of the
  // built-in items it keeps, and the clipboard items of a text field's menu.
  public final class ContextMenu extends NativeMenu {
    private var _builtInItems:ContextMenuBuiltInItems = new ContextMenuBuiltInItems();
    private var _clipboardItems:ContextMenuClipboardItems = new ContextMenuClipboardItems();
    private var _clipboardMenu:Boolean = false;
    private var _customItems:Array = [];
    private var _link:URLRequest = null;

    public function ContextMenu() {
    }

    public static function get isSupported():Boolean { return false; }

    public function get builtInItems():ContextMenuBuiltInItems { return _builtInItems; }
    public function set builtInItems(value:ContextMenuBuiltInItems):void { _builtInItems = value; }
    public function get clipboardItems():ContextMenuClipboardItems { return _clipboardItems; }
    public function set clipboardItems(value:ContextMenuClipboardItems):void { _clipboardItems = value; }
    public function get clipboardMenu():Boolean { return _clipboardMenu; }
    public function set clipboardMenu(value:Boolean):void { _clipboardMenu = value; }
    public function get customItems():Array { return _customItems; }
    public function set customItems(value:Array):void { _customItems = value; }
    public function get link():URLRequest { return _link; }
    public function set link(value:URLRequest):void {
      stub_method("flash.ui.ContextMenu", "link");
      _link = value;
    }

    // Turns off every built-in item but the settings, which cannot be hidden.
    public function hideBuiltInItems():void {
      _builtInItems.forwardAndBack = false;
      _builtInItems.loop = false;
      _builtInItems.play = false;
      _builtInItems.print = false;
      _builtInItems.quality = false;
      _builtInItems.rewind = false;
      _builtInItems.save = false;
      _builtInItems.zoom = false;
    }

    // A new menu with copies of the item lists; the items are copied too.
    public function clone():ContextMenu {
      var copy:ContextMenu = new ContextMenu();
      copy._builtInItems = _builtInItems ? _builtInItems.clone() : null;
      copy._clipboardItems = _clipboardItems ? _clipboardItems.clone() : null;
      copy._clipboardMenu = _clipboardMenu;
      copy._link = _link;
      copy._customItems = [];
      for each (var item:* in _customItems) {
        copy._customItems.push(item is ContextMenuItem ? ContextMenuItem(item).clone() : item);
      }
      return copy;
    }
  }
}
