package flash.text.engine {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_setter;

  public final class EastAsianJustifier extends flash.text.engine.TextJustifier {
    public function EastAsianJustifier(locale:String = null, lineJustification:String = null, justificationStyle:String = null) {
      super(locale, lineJustification);
    }
    public function get composeTrailingIdeographicSpaces():Boolean {
      stub_getter("flash.text.engine.EastAsianJustifier", "composeTrailingIdeographicSpaces");
      return false;
    }
    public function set composeTrailingIdeographicSpaces(value:Boolean):void {
      stub_setter("flash.text.engine.EastAsianJustifier", "composeTrailingIdeographicSpaces");
    }
    public function get justificationStyle():String {
      stub_getter("flash.text.engine.EastAsianJustifier", "justificationStyle");
      return "";
    }
    public function set justificationStyle(value:String):void {
      stub_setter("flash.text.engine.EastAsianJustifier", "justificationStyle");
    }
  }
}
