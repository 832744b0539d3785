package {
  import flash.display.Sprite;
  import flash.text.engine.ContentElement;
  import flash.text.engine.ElementFormat;
  import flash.text.engine.FontDescription;
  import flash.text.engine.GraphicElement;
  import flash.text.engine.GroupElement;
  import flash.text.engine.TabStop;
  import flash.text.engine.TextElement;

  // The text engine's formats, content tree and tab stops: the names each
  // setting takes, the numbers' clamps, colours with their alpha byte, the
  // group operations and what they refuse.
  public class TextEngineFormats extends Sprite {
    private function attempt(label:String, action:Function):void {
      try {
        action();
        trace(label, "ok");
      } catch (e:Error) {
        trace(label, e.errorID, Object(e).constructor == TypeError ? "TypeError" :
              Object(e).constructor == RangeError ? "RangeError" : Object(e).constructor == ArgumentError ?
              "ArgumentError" : "Error");
      }
    }

    public function TextEngineFormats() {
      var d:FontDescription = new FontDescription();
      trace("description", d.fontName, d.fontWeight, d.fontPosture, d.fontLookup, d.renderingMode, d.cffHinting,
            d.locked);
      var f:ElementFormat = new ElementFormat();
      trace("format", f.fontDescription != null, f.fontSize, f.color, f.alpha, f.textRotation, f.dominantBaseline,
            f.alignmentBaseline, f.kerning, f.locale, f.breakOpportunity, f.digitCase, f.digitWidth,
            f.ligatureLevel, f.typographicCase, f.locked);

      attempt("kerning ON", function():void { f.kerning = "ON"; });
      attempt("kerning on", function():void { f.kerning = "on"; });
      attempt("kerning null", function():void { f.kerning = null; });
      trace("kerning", f.kerning);
      f.color = 0x80FF0000;
      trace("color 80FF0000", f.color, Object(f.color) is int);
      f.color = uint(-1);
      trace("color -1", f.color);
      f.color = 0x123456;
      trace("color 123456", f.color, Object(f.color) is int);
      f.alpha = 2;
      trace("alpha 2", f.alpha);
      f.alpha = -1;
      trace("alpha -1", f.alpha);
      f.alpha = NaN;
      trace("alpha NaN", f.alpha);
      attempt("fontSize -1", function():void { f.fontSize = -1; });
      trace("fontSize kept", f.fontSize);
      f.fontSize = NaN;
      trace("fontSize NaN", f.fontSize);
      f.trackingLeft = NaN;
      f.baselineShift = NaN;
      trace("tracking NaN", f.trackingLeft, "baselineShift NaN", f.baselineShift);
      attempt("dominantBaseline useDominantBaseline", function():void { f.dominantBaseline = "useDominantBaseline"; });
      attempt("alignmentBaseline useDominantBaseline", function():void { f.alignmentBaseline = "useDominantBaseline"; });
      attempt("dominantBaseline ascent", function():void { f.dominantBaseline = "ascent"; });
      trace("baselines", f.dominantBaseline, f.alignmentBaseline);
      attempt("textRotation auto", function():void { f.textRotation = "auto"; });
      attempt("typographicCase title", function():void { f.typographicCase = "title"; });
      attempt("typographicCase Title", function():void { f.typographicCase = "Title"; });
      attempt("fontDescription null", function():void { f.fontDescription = null; });
      attempt("locale null", function():void { f.locale = null; });
      f.locked = true;
      d.locked = true;
      f.fontSize = 30;
      d.fontWeight = "bold";
      trace("locked still change", f.fontSize, d.fontWeight);
      attempt("fontWeight heavy", function():void { d.fontWeight = "heavy"; });
      attempt("fontName null", function():void { d.fontName = null; });
      var g:ElementFormat = f.clone();
      trace("clone", g.fontSize, g.color, g.fontDescription != f.fontDescription, g.fontDescription.fontWeight,
            g.locked);
      trace("compatible", FontDescription.isFontCompatible("_sans", "normal", "normal"));
      trace("metrics", f.getFontMetrics().emBox, f.getFontMetrics().underlineOffset);

      var ab:TextElement = new TextElement("ab", f);
      var cd:TextElement = new TextElement("cd", f);
      var group:GroupElement = new GroupElement(Vector.<ContentElement>([ab, cd]));
      trace("group text", group.text, group.elementCount);
      group.replaceElements(1, 1, Vector.<ContentElement>([new GraphicElement()]));
      trace("with a graphic", group.text, group.elementCount, new GraphicElement().text == "");
      trace("empty text element", new TextElement().text);
      trace("replace 1 1 null", group.replaceElements(1, 1, null), group.elementCount);
      var removed:Vector.<ContentElement> = group.replaceElements(0, 2, Vector.<ContentElement>([cd]));
      trace("replace 0 2", removed.length, removed[0] == ab, removed[1] is GraphicElement, group.text,
            group.elementCount, removed is Vector.<ContentElement>);
      attempt("replace 2 1", function():void { group.replaceElements(1, 0, null); });
      attempt("replace -1", function():void { group.replaceElements(-1, 0, null); });
      attempt("replace past the end", function():void { group.replaceElements(0, 5, null); });
      attempt("setElements with null", function():void {
        group.setElements(Vector.<ContentElement>([ab, null]));
      });
      trace("children kept", group.text, group.elementCount);
      attempt("itself", function():void { group.setElements(Vector.<ContentElement>([group])); });
      var outer:GroupElement = new GroupElement(Vector.<ContentElement>([group]));
      attempt("a group holding it", function():void { group.setElements(Vector.<ContentElement>([outer])); });
      var middle:GroupElement = new GroupElement(Vector.<ContentElement>([outer]));
      attempt("two levels down", function():void {
        group.replaceElements(0, 0, Vector.<ContentElement>([middle]));
      });
      trace("after the cycles", group.text, outer.text, middle.text);
      attempt("getElementAt 5", function():void { group.getElementAt(5); });
      trace("getElementIndex", group.getElementIndex(cd), group.getElementIndex(ab));
      var tail:TextElement = group.splitTextElement(0, 1);
      trace("split", group.elementCount, TextElement(group.getElementAt(0)).text, tail.text, tail.elementFormat);
      attempt("split at the end", function():void { group.splitTextElement(0, 1); });
      attempt("split a group", function():void {
        outer.splitTextElement(0, 0);
      });
      ab.replaceText(1, 2, "XY");
      trace("replaceText", ab.text);
      attempt("replaceText 4", function():void { ab.replaceText(4, 4, "z"); });
      attempt("textRotation auto on an element", function():void { ab.textRotation = "auto"; });
      attempt("textRotation rotate90", function():void { ab.textRotation = "rotate90"; });
      trace("textRotation", ab.textRotation);
      attempt("new ContentElement", function():void { new ContentElement(); });
      var sub:ContentElement = new LooseElement();
      trace("subclass", sub.text);
      attempt("subclass in a group", function():void { group.setElements(Vector.<ContentElement>([sub])); });

      // Each level holds the next twice: the text doubles per level.
      var shared:ContentElement = new TextElement("abcdefghijklmnop", f);
      for (var level:int = 0; level < 40; level++) {
        shared = new GroupElement(Vector.<ContentElement>([shared, shared]));
      }
      attempt("doubled past the longest string", function():void { trace(shared.text.length); });
      var empty:ContentElement = new TextElement("", f);
      for (level = 0; level < 60; level++) {
        empty = new GroupElement(Vector.<ContentElement>([empty, empty]));
      }
      trace("doubled nothing", empty.text.length);

      // A chain of groups far deeper than any stack: built, read and refused
      // without recursion.
      var deep:GroupElement = new GroupElement(Vector.<ContentElement>([new TextElement("z", f)]));
      var top:GroupElement = deep;
      for (level = 0; level < 100000; level++) {
        top = new GroupElement(Vector.<ContentElement>([top]));
      }
      trace("deep chain", top.text);
      attempt("deep cycle", function():void { deep.setElements(Vector.<ContentElement>([top])); });

      var tab:TabStop = new TabStop();
      trace("tab", tab.alignment, tab.position, tab.decimalAlignmentToken == "");
      attempt("position -0.5", function():void { tab.position = -0.5; });
      attempt("position 0", function():void { tab.position = 0; });
      attempt("alignment decimal", function():void { tab.alignment = "decimal"; });
      attempt("alignment left", function():void { tab.alignment = "left"; });
      attempt("alignment null", function():void { tab.alignment = null; });
      attempt("token null", function():void { tab.decimalAlignmentToken = null; });
      trace("tab after", tab.alignment, tab.position);
    }
  }
}

import flash.text.engine.ContentElement;

class LooseElement extends ContentElement {
}
