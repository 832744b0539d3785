package {
  import flash.display.NativeMenu;
  import flash.display.NativeMenuItem;
  import flash.display.Sprite;
  import flash.events.ContextMenuEvent;
  import flash.events.Event;
  import flash.ui.ContextMenu;
  import flash.ui.ContextMenuBuiltInItems;
  import flash.ui.ContextMenuItem;

  // A context menu with custom items given to sprites: what they keep, what
  // clone copies, and what the property refuses.
  public class ContextMenus extends Sprite {
    public function ContextMenus() {
      var menu:ContextMenu = new ContextMenu();
      trace("isSupported", ContextMenu.isSupported, "a NativeMenu", menu is NativeMenu);
      trace("built-in", flags(menu.builtInItems), "custom", menu.customItems.length);
      menu.hideBuiltInItems();
      trace("hidden", flags(menu.builtInItems));

      var item:ContextMenuItem = new ContextMenuItem("About");
      trace("item", item.caption, item.separatorBefore, item.enabled, item.visible, item is NativeMenuItem);
      var off:ContextMenuItem = new ContextMenuItem("Off", true, false, false);
      trace("item", off.caption, off.separatorBefore, off.enabled, off.visible);
      menu.customItems.push(item, off);

      var a:Sprite = new Sprite();
      var b:Sprite = new Sprite();
      trace("before", a.contextMenu);
      a.contextMenu = menu;
      b.contextMenu = menu;
      addChild(a);
      trace("kept", a.contextMenu === menu, b.contextMenu === menu,
            ContextMenu(a.contextMenu).customItems[0].caption);

      var copy:ContextMenu = menu.clone();
      var first:ContextMenuItem = copy.customItems[0];
      trace("clone", copy !== menu, copy.customItems.length, first !== item, first.caption,
            copy.customItems[1].enabled, copy.builtInItems !== menu.builtInItems, flags(copy.builtInItems));
      first.caption = "Changed";
      trace("the original item keeps", item.caption);

      item.addEventListener(ContextMenuEvent.MENU_ITEM_SELECT, function(e:ContextMenuEvent):void {
        trace("selected", ContextMenuItem(e.target).caption, e.mouseTarget === a, e.contextMenuOwner === a);
      });
      item.dispatchEvent(new ContextMenuEvent(ContextMenuEvent.MENU_ITEM_SELECT, false, false, a, a));

      var plain:* = {};
      try {
        a.contextMenu = plain;
      } catch (e:TypeError) {
        trace("a plain object", e.errorID);
      }
      a.contextMenu = null;
      trace("cleared", a.contextMenu);
      try {
        stage.contextMenu = menu;
      } catch (e:Error) {
        trace("the stage's", e.name, e.errorID);
      }
    }

    private static function flags(items:ContextMenuBuiltInItems):String {
      return [items.forwardAndBack, items.loop, items.play, items.print, items.quality, items.rewind, items.save,
              items.zoom].join(",");
    }
  }
}
