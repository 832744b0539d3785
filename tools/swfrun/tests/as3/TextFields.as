package {
  import flash.display.Sprite;
  import flash.events.TextEvent;
  import flash.text.Font;
  import flash.text.StaticText;
  import flash.text.StyleSheet;
  import flash.text.TextField;
  import flash.text.TextFormat;
  import flash.text.TextRun;

  // TextField's properties and methods over fields made by script, and the
  // StyleSheet, StaticText and Font natives.
  public class TextFields extends Sprite {
    private static const TIMELINE_CLASSES:Array = [TextFieldsFont];

    public function TextFields() {
      fresh();
      names();
      scrolling();
      content();
      editing();
      formats();
      queries();
      styleSheets();
      fonts();
    }

    // A field laid out in the timeline's embedded font.
    private function make():TextField {
      var t:TextField = new TextField();
      t.embedFonts = true;
      t.defaultTextFormat = new TextFormat("Test Sans", 12);
      return t;
    }

    private function attempt(label:String, f:Function):void {
      try {
        f();
        trace(label, "ok");
      } catch (e:Error) {
        trace(label, e.errorID);
      }
    }

    private function fresh():void {
      var t:TextField = new TextField();
      trace("new", t.width, t.height, t.type, t.text == "", t.length, t.name.substr(0, 8), t.name.length > 8);
      trace("empty", t.bottomScrollV, t.maxScrollV, t.scrollV, t.numLines, "[" + t.selectedText + "]", t.caretIndex,
            t.textInteractionMode, t.getImageReference("x"), t.mouseWheelEnabled);
      trace("defaults", t.selectable, t.multiline, t.wordWrap, t.border, t.background, t.backgroundColor,
            t.borderColor, t.textColor, t.maxChars, t.restrict, t.styleSheet, t.autoSize, t.antiAliasType);
      var other:TextField = new TextField();
      trace("distinct names", t.name != other.name);
    }

    private function names():void {
      var t:TextField = new TextField();
      attempt("autoSize LEFT", function():void { t.autoSize = "LEFT"; });
      attempt("type Input", function():void { t.type = "Input"; });
      attempt("type null", function():void { t.type = null; });
      attempt("text null", function():void { t.text = null; });
      t.type = "input";
      trace("type", t.type);
      t.autoSize = "center";
      trace("autoSize", t.autoSize);
      t.antiAliasType = "ADVANCED";
      trace("antiAliasType ADVANCED", t.antiAliasType);
      t.antiAliasType = "advanced";
      trace("antiAliasType advanced", t.antiAliasType);
      t.gridFitType = "subpixel";
      trace("gridFitType subpixel", t.gridFitType);
      t.gridFitType = "whatever";
      trace("gridFitType whatever", t.gridFitType);
      t.sharpness = 1000;
      t.thickness = -500;
      trace("sharpness thickness", t.sharpness, t.thickness);
      t.sharpness = NaN;
      trace("sharpness NaN", t.sharpness);
      t.backgroundColor = 0xAB123456;
      trace("backgroundColor", t.backgroundColor == 0x123456);
      t.selectable = false;
      trace("selectable", t.selectable);
      t.maxChars = -5;
      trace("maxChars", t.maxChars);
      t.restrict = "a-z";
      trace("restrict", t.restrict);
      t.restrict = null;
      trace("restrict null", t.restrict);
    }

    private function scrolling():void {
      var t:TextField = make();
      t.multiline = true;
      t.height = 40;
      t.text = "one\ntwo\nthree\nfour\nfive";
      trace("lines", t.numLines, t.maxScrollV > 1, t.bottomScrollV < 5);
      t.scrollV = 0;
      trace("scrollV 0", t.scrollV);
      t.scrollV = 1000;
      trace("scrollV 1000", t.scrollV == t.maxScrollV);
      var w:TextField = make();
      w.width = 20;
      w.text = "a line far too long for a field that is only twenty pixels wide";
      trace("maxScrollH", w.maxScrollH > 30);
      w.scrollH = -30;
      trace("scrollH -30", w.scrollH);
      w.scrollH = 100000;
      trace("scrollH big", w.scrollH == w.maxScrollH);
      w.wordWrap = true;
      w.scrollH = 30;
      trace("scrollH wrapped", w.scrollH, w.maxScrollH);
      var plain:TextField = make();
      plain.text = "measure me";
      var tall:TextField = make();
      tall.text = "measure me";
      tall.scaleY = 2;
      trace("embedded textWidth unscaled", tall.textWidth == plain.textWidth, tall.textHeight == plain.textHeight,
            plain.textWidth > 40, plain.textHeight > 10);
    }

    private function content():void {
      var t:TextField = new TextField();
      t.htmlText = null;
      trace("htmlText null", t.text);
      t.text = "abc";
      t.textColor = 0xFF0000;
      trace("textColor", t.textColor, t.getTextFormat(0, 3).color, t.defaultTextFormat.color);
      t.appendText("d");
      trace("appended colour", t.getTextFormat(3, 4).color);
      var before:TextFormat = t.defaultTextFormat;
      t.defaultTextFormat = null;
      var bold:TextFormat = new TextFormat();
      bold.bold = true;
      t.defaultTextFormat = bold;
      var after:TextFormat = t.defaultTextFormat;
      trace("defaultTextFormat", after.bold, after.font == before.font, after.size == before.size, after.size);
    }

    private function editing():void {
      var t:TextField = new TextField();
      t.text = "hello";
      t.replaceText(-1, -1, "!");
      trace("replace -1 -1", t.text);
      t.replaceText(3, 1, "X");
      trace("replace 3 1", t.text);
      t.replaceText(0, -1, "new");
      trace("replace 0 -1", t.text);
      t.text = "abcdef";
      t.setSelection(1, 3);
      t.appendText("gh");
      trace("append keeps selection", t.selectionBeginIndex, t.selectionEndIndex, t.selectedText);
      t.replaceSelectedText("Z");
      trace("replaceSelectedText", t.text);
      t.setSelection(-1, -1);
      trace("setSelection -1 -1", t.caretIndex, t.selectionBeginIndex, t.text.length);
      t.text = "abcdefg";
      t.setSelection(5, 2);
      trace("setSelection 5 2", t.caretIndex, t.selectionBeginIndex, t.selectionEndIndex, t.selectedText);
      attempt("appendText null", function():void { t.appendText(null); });
      attempt("replaceSelectedText null", function():void { t.replaceSelectedText(null); });
    }

    private function formats():void {
      var e:TextField = new TextField();
      var none:TextFormat = e.getTextFormat();
      trace("empty format", none.font, none.size, none.bold, none.display);
      var t:TextField = new TextField();
      t.text = "abcdef";
      attempt("getTextFormat 2 2", function():void { t.getTextFormat(2, 2); });
      attempt("getTextFormat 3 1", function():void { t.getTextFormat(3, 1); });
      attempt("getTextFormat -1 4", function():void { t.getTextFormat(-1, 4); });
      var bold:TextFormat = new TextFormat();
      bold.bold = true;
      t.setTextFormat(bold, 4);
      trace("from 3", t.getTextFormat(3).bold, t.getTextFormat(4).bold, t.getTextFormat(9).font);
      t.setTextFormat(null);
      attempt("setTextFormat 0 length+1", function():void { t.setTextFormat(bold, 0, 7); });
      var italic:TextFormat = new TextFormat();
      italic.italic = true;
      t.setTextFormat(italic, -5, 3);
      trace("-5 3", t.getTextFormat(0, 3).italic, t.getTextFormat(3, 6).italic);
      var runs:Array = t.getTextRuns();
      for each (var run:TextRun in runs) trace("run", run.beginIndex, run.endIndex, run.textFormat.italic,
                                               run.textFormat.bold);
      // A NaN size is stored as the smallest integer, which layout must survive.
      var huge:TextField = make();
      huge.text = "nan size";
      var nan:TextFormat = new TextFormat();
      nan.size = NaN;
      huge.setTextFormat(nan);
      trace("NaN size", huge.getTextFormat().size, isFinite(huge.textWidth), isFinite(huge.textHeight), huge.numLines);
      var one:TextField = new TextField();
      one.text = "abc";
      var single:Array = one.getTextRuns();
      trace("one run", single.length, single[0].beginIndex, single[0].endIndex);
    }

    private function queries():void {
      var t:TextField = make();
      t.multiline = true;
      t.text = "ab\ncd";
      attempt("getLineMetrics -1", function():void { t.getLineMetrics(-1); });
      attempt("getLineLength numLines", function():void { t.getLineLength(t.numLines); });
      attempt("getLineText 9", function():void { t.getLineText(9); });
      trace("lines", t.numLines, t.getLineLength(0), t.getLineOffset(1), t.getLineText(1));
      trace("line of char", t.getLineIndexOfChar(0), t.getLineIndexOfChar(4), t.getLineIndexOfChar(t.length),
            t.getLineIndexOfChar(-1));
      trace("paragraphs", t.getFirstCharInParagraph(4), t.getParagraphLength(0), t.getFirstCharInParagraph(-1));
      trace("line break bounds", t.getCharBoundaries(2), t.getCharBoundaries(-1));
      var b:Object = t.getCharBoundaries(0);
      trace("char bounds", b.width > 0, b.height > 0);
      trace("metrics", t.getLineMetrics(0).height > 0);
      trace("points", t.getCharIndexAtPoint(-100, -100), t.getLineIndexAtPoint(1000, 1000), t.getCharIndexAtPoint(3, 3));
    }

    private function styleSheets():void {
      var s:StyleSheet = new StyleSheet();
      var call:Function = s["innerParseColor"];
      s.parseCSS("h1 { font-size: 20px; color: #FF0000 } .note { font-family: Arial, sans-serif, , serif }");
      var names:Array = s.styleNames.sort();
      trace("styleNames", names);
      trace("h1", s.getStyle("h1").fontSize, "[" + s.getStyle("H1").color + "]");
      trace("note", "[" + s.getStyle(".note").fontFamily + "]");
      var copy:Object = s.getStyle("h1");
      copy.fontSize = "99px";
      trace("copy independent", s.getStyle("h1").fontSize);
      s.setStyle("H2", {fontWeight: "bold"});
      trace("H2 stored as", s.getStyle("h2").fontWeight, s.styleNames.length);
      s.parseCSS("p { color: ");
      trace("failed parse", s.styleNames.length);
      var f:TextFormat = s.transform({color: "  #FF0000\n", fontFamily: "Arial, sans-serif, , serif"});
      trace("transform", f.color, f.font, f.kerning);
      var zero:TextFormat = s.transform({fontSize: "0"});
      trace("fontSize 0", zero.size, zero.kerning);
      for each (var c:String in ["red", "#1234567", "#", "# ff", "#f00", "x#00ff00  "])
        trace("color", c, s.transform({color: c}).color);
      trace("transform null", s.transform(null));
      var t:TextField = new TextField();
      t.styleSheet = s;
      t.htmlText = "<h1>big</h1>";
      trace("attached", t.styleSheet == s, escape(t.text));
      s.clear();
      trace("cleared", s.styleNames.length);
    }

    private function fonts():void {
      var plain:Font = new Font();
      trace("unlinked font", plain.fontName, plain.fontStyle, plain.fontType, plain.hasGlyphs(""), plain.hasGlyphs("a"));
      var linked:Font = new TextFieldsFont();
      trace("linked font", linked.fontName, linked.fontStyle, linked.fontType, linked.hasGlyphs(""),
            linked.hasGlyphs("abc"), linked.hasGlyphs("a~"), linked.hasGlyphs("\ud800"));
      attempt("registerFont null", function():void { Font.registerFont(null); });
      attempt("registerFont Sprite", function():void { Font.registerFont(Sprite); });
      var before:Array = Font.enumerateFonts();
      Font.registerFont(TextFieldsFont);
      Font.registerFont(TextFieldsFont);
      var after:Array = Font.enumerateFonts(true);
      trace("enumerateFonts", before.length, after.length, after[0].fontName, after[1].fontName);
      attempt("new StaticText", function():void { new StaticText(); });
    }
  }
}
