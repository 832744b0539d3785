package {
  import flash.display.Sprite;
  import flash.text.engine.ContentElement;
  import flash.text.engine.ElementFormat;
  import flash.text.engine.FontDescription;
  import flash.text.engine.GroupElement;
  import flash.text.engine.TextBlock;
  import flash.text.engine.TextElement;
  import flash.text.engine.TextLine;

  // Lines made from a TextBlock: where they begin, the chain they form, what
  // ends the text, the validity rules and the block's own settings.
  public class TextEngineLines extends Sprite {
    private function attempt(label:String, action:Function):void {
      try {
        action();
        trace(label, "ok");
      } catch (e:Error) {
        trace(label, e.errorID);
      }
    }

    public function TextEngineLines() {
      var format:ElementFormat = new ElementFormat(new FontDescription("Engine Sans"), 12);
      var block:TextBlock = new TextBlock(new TextElement("ab\ncd", format));
      trace("fresh", block.textLineCreationResult, block.firstLine);
      var first:TextLine = block.createTextLine(null, 200);
      trace("first", first.textBlockBeginIndex, first.rawTextLength, first.validity, first.textBlock == block,
            first.specifiedWidth, first.previousLine, block.firstLine == first, block.textLineCreationResult,
            first.name.indexOf("instance") == 0);
      var second:TextLine = block.createTextLine(first, 200);
      trace("second", second.textBlockBeginIndex, second.rawTextLength, second.previousLine == first,
            first.nextLine == second);
      trace("third", block.createTextLine(second, 200), block.textLineCreationResult);
      trace("measures", first.textWidth > 0, first.textHeight > 0, second.textWidth > 0);
      trace("lastLine", block.lastLine == first);
      addChild(first);
      trace("bounds", first.width, first.height == first.textHeight, first.hitTestPoint(2, 2, true),
            first.hitTestPoint(250, 2, true));
      removeChild(first);

      var one:TextBlock = new TextBlock(new TextElement("no line feed here", format));
      var only:TextLine = one.createTextLine(null, 5);
      trace("one line", only.textBlockBeginIndex, one.createTextLine(only, 5), one.textLineCreationResult);
      var zero:TextLine = new TextBlock(new TextElement("zero", format)).createTextLine(null, 0);
      trace("width 0", zero != null, zero.specifiedWidth);
      attempt("width -1", function():void { one.createTextLine(null, -1); });
      attempt("width past the most", function():void { one.createTextLine(null, 1000001); });
      attempt("width NaN", function():void { trace(new TextBlock(new TextElement("x", format)).createTextLine(null, NaN)); });
      var empty:TextBlock = new TextBlock(new TextElement("", format));
      trace("empty", empty.createTextLine(), empty.textLineCreationResult);
      trace("no content", new TextBlock().createTextLine());

      var unformatted:TextBlock = new TextBlock(new TextElement("plain"));
      trace("null format", unformatted.createTextLine(), unformatted.textLineCreationResult);
      unformatted.content = new TextElement("x\ny", format);
      unformatted.createTextLine();
      TextElement(unformatted.content).elementFormat = null;
      trace("null format later", unformatted.createTextLine(unformatted.firstLine), unformatted.textLineCreationResult);

      var big:ElementFormat = new ElementFormat(new FontDescription("Engine Sans"), 40);
      var mixed:TextBlock = new TextBlock(new GroupElement(Vector.<ContentElement>([new TextElement("small", format),
                                                                                 new TextElement("BIG", big)])));
      var mixedLine:TextLine = mixed.createTextLine();
      var smallLine:TextLine = new TextBlock(new TextElement("smallBIG", format)).createTextLine();
      trace("two sizes", mixedLine.textHeight == smallLine.textHeight, mixedLine.textWidth == smallLine.textWidth);

      attempt("baselineZero useDominantBaseline", function():void { block.baselineZero = "useDominantBaseline"; });
      attempt("baselineZero ascent", function():void { block.baselineZero = "ascent"; });
      attempt("lineRotation auto", function():void { block.lineRotation = "auto"; });
      attempt("lineRotation rotate90", function():void { block.lineRotation = "rotate90"; });
      attempt("bidiLevel -1", function():void { block.bidiLevel = -1; });
      attempt("baselineFontSize -1", function():void { block.baselineFontSize = -1; });
      attempt("baselineZero null", function():void { block.baselineZero = null; });
      trace("settings", block.baselineZero, block.lineRotation, block.bidiLevel, block.baselineFontSize,
            block.applyNonLinearFontScaling, block.textJustifier != null);
      attempt("a script subclass as content", function():void { block.content = new LooseContent(); });

      block.content = new TextElement("new", format);
      trace("new content", first.validity, second.validity);
      attempt("previous line invalid", function():void { block.createTextLine(first); });
      attempt("invalid to valid", function():void { first.validity = "valid"; });
      trace("kept", first.validity);

      var v:TextBlock = new TextBlock(new TextElement("a\nb\nc", format));
      var line:TextLine = v.createTextLine();
      attempt("possiblyInvalid", function():void { line.validity = "possiblyInvalid"; });
      attempt("a free text", function():void { line.validity = "whatever"; });
      trace("free text", line.validity);
      attempt("then invalid", function():void { line.validity = "invalid"; });
      attempt("then static", function():void { line.validity = "static"; });
      trace("static", line.validity, line.textBlock);
      attempt("static again", function():void { line.validity = "static"; });
      attempt("validity null", function():void { line.validity = null; });

      var reuse:TextBlock = new TextBlock(new TextElement("one\ntwo", format));
      var a:TextLine = reuse.createTextLine();
      a.x = 30;
      var b:TextLine = reuse.recreateTextLine(a, null, 100);
      trace("recreated", b == a, a.x, a.textBlockBeginIndex, a.specifiedWidth, a.validity);
      attempt("recreate with itself", function():void { reuse.recreateTextLine(a, a); });
      attempt("recreate null", function():void { reuse.recreateTextLine(null); });
      reuse.releaseLines(a, a);
      trace("released", a.validity, a.textBlock);

      // What a block collected is made again once its tree changed.
      var live:TextElement = new TextElement("one\ntwo", format);
      var liveBlock:TextBlock = new TextBlock(live);
      var l1:TextLine = liveBlock.createTextLine();
      live.text = "uno\ndos\ntres";
      var l2:TextLine = liveBlock.createTextLine(l1);
      trace("changed text", l2.textBlockBeginIndex, l2.rawTextLength);
      var inner:GroupElement = new GroupElement(Vector.<ContentElement>([new TextElement("ab\n", format)]));
      var nested:TextBlock = new TextBlock(new GroupElement(Vector.<ContentElement>([inner])));
      var n1:TextLine = nested.createTextLine();
      inner.replaceElements(1, 1, Vector.<ContentElement>([new TextElement("cdef", format)]));
      var n2:TextLine = nested.createTextLine(n1);
      trace("changed group", n2.textBlockBeginIndex, n2.rawTextLength);
      var growing:ElementFormat = new ElementFormat(new FontDescription("Engine Sans"), 12);
      var grow:TextBlock = new TextBlock(new TextElement("x\ny", growing));
      var g1:TextLine = grow.createTextLine();
      growing.fontSize = 36;
      var g2:TextLine = grow.createTextLine(g1);
      trace("format read at each line", g2.textHeight > g1.textHeight);

      attempt("new TextLine", function():void { new TextLine(); });
      attempt("tabEnabled", function():void { a.tabEnabled = true; });
      trace("fixed answers", a.ascent, a.descent, a.atomCount, a.getAtomTextRotation(0), a.getAtomBounds(0),
            TextLine.MAX_LINE_WIDTH);
    }
  }
}

import flash.text.engine.ContentElement;

class LooseContent extends ContentElement {
}
