package flash.text.engine {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_method;

  // A paragraph: its content tree, settings, and the chain of lines made
  // from it. Lines break at line feeds only.
  [NativeHooks(instance_allocator="flash::text::engine::text_block::allocate")]
  public final class TextBlock {
    public var userData:*;

    public function TextBlock(content:ContentElement = null, tabStops:Vector.<TabStop> = null,
                              textJustifier:TextJustifier = null, lineRotation:String = "rotate0",
                              baselineZero:String = "roman", bidiLevel:int = 0,
                              applyNonLinearFontScaling:Boolean = true,
                              baselineFontDescription:FontDescription = null, baselineFontSize:Number = 12) {
      if (content != null) this.content = content;
      if (tabStops != null) this.tabStops = tabStops;
      this.textJustifier = textJustifier != null ? textJustifier : new SpaceJustifier();
      this.lineRotation = lineRotation;
      if (baselineZero != null && baselineZero != "") this.baselineZero = baselineZero;
      if (baselineFontDescription != null) {
        this.baselineFontDescription = baselineFontDescription;
        this.baselineFontSize = baselineFontSize;
      }
      this.applyNonLinearFontScaling = applyNonLinearFontScaling;
    }

    public native function get applyNonLinearFontScaling():Boolean;
    public native function set applyNonLinearFontScaling(value:Boolean):void;
    public native function get baselineFontDescription():flash.text.engine.FontDescription;
    public native function set baselineFontDescription(value:flash.text.engine.FontDescription):void;
    public native function get baselineFontSize():Number;
    public native function set baselineFontSize(value:Number):void;
    public native function get baselineZero():String;
    public native function set baselineZero(value:String):void;
    public native function get bidiLevel():int;
    public native function set bidiLevel(value:int):void;
    public native function get lineRotation():String;
    public native function set lineRotation(value:String):void;
    public native function get tabStops():Vector.<flash.text.engine.TabStop>;
    public native function set tabStops(value:Vector.<flash.text.engine.TabStop>):void;
    public native function get textJustifier():flash.text.engine.TextJustifier;
    private native function setTextJustifier(value:flash.text.engine.TextJustifier):void;
    public function set textJustifier(value:TextJustifier):void {
      setTextJustifier(value);
    }
    public native function get content():flash.text.engine.ContentElement;
    public native function set content(value:flash.text.engine.ContentElement):void;
    public native function get textLineCreationResult():String;
    public native function get firstInvalidLine():flash.text.engine.TextLine;
    public native function get firstLine():flash.text.engine.TextLine;

    private native function DoCreateTextLine(reuse:flash.text.engine.TextLine, previousLine:flash.text.engine.TextLine,
                                             width:Number, lineOffset:Number,
                                             fitSomething:Boolean):flash.text.engine.TextLine;

    public function get lastLine():TextLine {
      stub_getter("flash.text.engine.TextBlock", "lastLine");
      return firstLine;
    }

    public function createTextLine(previousLine:TextLine = null, width:Number = 1000000, lineOffset:Number = 0,
                                   fitSomething:Boolean = false):TextLine {
      if (content == null) return null;
      if (previousLine != null && (previousLine.validity != "valid" || previousLine.textBlock != this)) {
        throw new ArgumentError("Error #2004: One of the parameters is invalid.", 2004);
      }
      if (width < 0 || width > TextLine.MAX_LINE_WIDTH) {
        throw new ArgumentError("Error #2004: One of the parameters is invalid.", 2004);
      }
      stub_method("flash.text.engine.TextBlock", "createTextLine");
      return DoCreateTextLine(null, previousLine, width, lineOffset, fitSomething);
    }

    public function recreateTextLine(textLine:TextLine, previousLine:TextLine = null, width:Number = 1000000,
                                     lineOffset:Number = 0, fitSomething:Boolean = false):TextLine {
      if (content == null) return null;
      if (textLine == null) {
        throw new ArgumentError("Error #2004: One of the parameters is invalid.", 2004);
      }
      if (previousLine != null && (previousLine.validity == "invalid" || previousLine.textBlock != this ||
                                   previousLine == textLine)) {
        throw new ArgumentError("Error #2004: One of the parameters is invalid.", 2004);
      }
      if (width < 0 || width > TextLine.MAX_LINE_WIDTH) {
        throw new ArgumentError("Error #2004: One of the parameters is invalid.", 2004);
      }
      textLine.userData = null;
      stub_method("flash.text.engine.TextBlock", "recreateTextLine");
      return DoCreateTextLine(textLine, previousLine, width, lineOffset, fitSomething);
    }

    public function releaseLines(firstLine:TextLine, lastLine:TextLine):void {
      if (firstLine != lastLine || firstLine != this.firstLine) {
        stub_method("flash.text.engine.TextBlock", "releaseLines", "with start != end or multiple lines");
        return;
      }
      firstLine.validity = "invalid";
      firstLine.setTextBlock(null);
    }

    public function dump():String {
      stub_method("flash.text.engine.TextBlock", "dump");
      return "";
    }
    public function findNextAtomBoundary(afterCharIndex:int):int {
      stub_method("flash.text.engine.TextBlock", "findNextAtomBoundary");
      return 0;
    }
    public function findNextWordBoundary(afterCharIndex:int):int {
      stub_method("flash.text.engine.TextBlock", "findNextWordBoundary");
      return 0;
    }
    public function findPreviousAtomBoundary(beforeCharIndex:int):int {
      stub_method("flash.text.engine.TextBlock", "findPreviousAtomBoundary");
      return 0;
    }
    public function findPreviousWordBoundary(beforeCharIndex:int):int {
      stub_method("flash.text.engine.TextBlock", "findPreviousWordBoundary");
      return 0;
    }
    public function getTextLineAtCharIndex(charIndex:int):flash.text.engine.TextLine {
      stub_method("flash.text.engine.TextBlock", "getTextLineAtCharIndex");
      return null;
    }
    public function releaseLineCreationData():void {
      stub_method("flash.text.engine.TextBlock", "releaseLineCreationData");
    }
  }
}
