package flash.text.engine {
  // How a TextBlock's lines are justified; stored, not applied.
  public class TextJustifier {
    public var locale:String;
    public var lineJustification:String;

    public function TextJustifier(locale:String, lineJustification:String) {
      this.locale = locale;
      this.lineJustification = lineJustification;
    }
  }
}
