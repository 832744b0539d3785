package {
  import flash.display.Sprite;
  import flash.text.TextFormat;

  // TextFormat's properties: rounding, the flags' truth, colours with their
  // fourth byte, the names align and display accept, the font name's cap and
  // the tab-stop lists.
  public class TextFormats extends Sprite {
    public function TextFormats() {
      var f:TextFormat = new TextFormat();
      trace("new", f.display, f.size, f.bold, f.font, f.color, f.align, f.tabStops, f.letterSpacing);
      f.size = 12.5;
      trace("size 12.5", f.size);
      f.size = 13.5;
      trace("size 13.5", f.size);
      f.size = NaN;
      trace("size NaN", f.size);
      f.size = 1e10;
      trace("size 1e10", f.size);
      f.size = "7.5";
      trace("size '7.5'", f.size);
      f.size = null;
      trace("size null", f.size);
      f.letterSpacing = 1.25;
      trace("letterSpacing", f.letterSpacing);
      f.bold = "false";
      trace("bold 'false'", f.bold);
      f.bold = 0;
      trace("bold 0", f.bold);
      f.bold = null;
      trace("bold null", f.bold);
      f.color = 16711680;
      trace("color red", f.color);
      f.color = -1;
      trace("color -1", f.color);
      for each (var name:String in ["CENTER", "start", "end", "justify"]) {
        try {
          f.align = name;
          trace("align", name, f.align);
        } catch (e:Error) {
          trace("align", name, e.errorID, f.align);
        }
      }
      f.display = "inline";
      trace("display inline", f.display);
      f.display = "list";
      trace("display list", f.display);
      try {
        f.display = null;
      } catch (e:Error) {
        trace("display null", e.errorID, e.message);
      }
      var long:String = "";
      for (var i:int = 0; i < 100; i++) long += String.fromCharCode(65 + i % 26);
      f.font = long;
      trace("font", f.font.length, f.font.substr(60));
      f.tabStops = [10.4, "20", undefined];
      trace("tabStops", f.tabStops);
      f.tabStops = [];
      trace("tabStops []", f.tabStops, f.tabStops.length);
      var holes:Array = [];
      holes[2] = 7.5;
      f.tabStops = holes;
      trace("tabStops holes", f.tabStops);
      var big:Array = [1, 2];
      big.length = 4294967295;
      try {
        f.tabStops = big;
      } catch (e:Error) {
        trace("tabStops huge", e.errorID, f.tabStops);
      }
      var thrower:Object = {valueOf: function():Number { throw new Error("no number"); }};
      try {
        f.tabStops = [1, thrower];
      } catch (e:Error) {
        trace("tabStops throw", e.message, f.tabStops);
      }
      var c:TextFormat = new TextFormat("Arial", 14, 0xFF, true, false, null, "http://a", "_blank", "right", 1, 2, 3, 4);
      trace("constructed", c.font, c.size, c.color, c.bold, c.italic, c.underline, c.url, c.target, c.align,
            c.leftMargin, c.rightMargin, c.indent, c.leading);
    }
  }
}
