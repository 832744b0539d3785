package flash.ui {
  // Which clipboard items the context menu of a text field offers.
  public final class ContextMenuClipboardItems {
    private var _clear:Boolean = true;
    private var _copy:Boolean = true;
    private var _cut:Boolean = true;
    private var _paste:Boolean = true;
    private var _selectAll:Boolean = true;

    public function ContextMenuClipboardItems() {
    }

    public function get clear():Boolean { return _clear; }
    public function set clear(value:Boolean):void { _clear = value; }
    public function get copy():Boolean { return _copy; }
    public function set copy(value:Boolean):void { _copy = value; }
    public function get cut():Boolean { return _cut; }
    public function set cut(value:Boolean):void { _cut = value; }
    public function get paste():Boolean { return _paste; }
    public function set paste(value:Boolean):void { _paste = value; }
    public function get selectAll():Boolean { return _selectAll; }
    public function set selectAll(value:Boolean):void { _selectAll = value; }

    public function clone():ContextMenuClipboardItems {
      var copy:ContextMenuClipboardItems = new ContextMenuClipboardItems();
      copy._clear = _clear;
      copy._copy = _copy;
      copy._cut = _cut;
      copy._paste = _paste;
      copy._selectAll = _selectAll;
      return copy;
    }
  }
}
