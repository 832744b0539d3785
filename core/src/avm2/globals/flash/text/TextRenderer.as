package flash.text {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_method;
  import __kestrune__.stub_setter;

  public class TextRenderer {
    public static function get antiAliasType():String {
      stub_getter("flash.text.TextRenderer", "antiAliasType");
      return "";
    }
    public static function set antiAliasType(value:String):void {
      stub_setter("flash.text.TextRenderer", "antiAliasType");
    }
    public static function get displayMode():String {
      stub_getter("flash.text.TextRenderer", "displayMode");
      return "";
    }
    public static function set displayMode(value:String):void {
      stub_setter("flash.text.TextRenderer", "displayMode");
    }
    public static function get maxLevel():int {
      stub_getter("flash.text.TextRenderer", "maxLevel");
      return 0;
    }
    public static function set maxLevel(value:int):void {
      stub_setter("flash.text.TextRenderer", "maxLevel");
    }
    public static function setAdvancedAntiAliasingTable(fontName:String, fontStyle:String, colorType:String, advancedAntiAliasingTable:Array):void {
      stub_method("flash.text.TextRenderer", "setAdvancedAntiAliasingTable");
    }
  }
}
