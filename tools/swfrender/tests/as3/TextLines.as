package {
  import flash.display.Sprite;
  import flash.text.engine.ElementFormat;
  import flash.text.engine.FontDescription;
  import flash.text.engine.TextBlock;
  import flash.text.engine.TextElement;
  import flash.text.engine.TextLine;

  // Two lines of one block, in 12-pixel text, added to the stage at y 12
  // and 24: each drawn through its own text field.
  public class TextLines extends Sprite {
    public function TextLines() {
      var format:ElementFormat = new ElementFormat(new FontDescription("Engine Sans"), 12, 0x0000FF);
      format.alpha = 1;
      var block:TextBlock = new TextBlock(new TextElement("Ab\nCd", format));
      var first:TextLine = block.createTextLine(null, 60);
      var second:TextLine = block.createTextLine(first, 60);
      first.x = 4;
      first.y = 12;
      second.x = 4;
      second.y = 24;
      addChild(first);
      addChild(second);
    }
  }
}
