package flash.text.engine {
  import __kestrune__.stub_method;

  // How a TextBlock's lines are justified; stored, not applied.
  public class TextJustifier {
    public var locale:String;
    public var lineJustification:String;

    public function TextJustifier(locale:String, lineJustification:String) {
      this.locale = locale;
      this.lineJustification = lineJustification;
    }

    public function clone():flash.text.engine.TextJustifier {
      stub_method("flash.text.engine.TextJustifier", "clone");
      return null;
    }
    public static function getJustifierForLocale(locale:String):flash.text.engine.TextJustifier {
      stub_method("flash.text.engine.TextJustifier", "getJustifierForLocale");
      return null;
    }
  }
}
