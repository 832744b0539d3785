package flash.globalization {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_method;
  import __kestrune__.stub_setter;

  public final class NumberFormatter {
    private var _requestedLocaleIDName:String;

    public function NumberFormatter(requestedLocaleIDName:String) {
      _requestedLocaleIDName = requestedLocaleIDName;
    }
    public function get actualLocaleIDName():String {
      stub_getter("flash.globalization.NumberFormatter", "actualLocaleIDName");
      return "";
    }
    public function get decimalSeparator():String {
      stub_getter("flash.globalization.NumberFormatter", "decimalSeparator");
      return "";
    }
    public function set decimalSeparator(value:String):void {
      stub_setter("flash.globalization.NumberFormatter", "decimalSeparator");
    }
    public function get digitsType():uint {
      stub_getter("flash.globalization.NumberFormatter", "digitsType");
      return 0;
    }
    public function set digitsType(value:uint):void {
      stub_setter("flash.globalization.NumberFormatter", "digitsType");
    }
    public function get fractionalDigits():int {
      stub_getter("flash.globalization.NumberFormatter", "fractionalDigits");
      return 0;
    }
    public function set fractionalDigits(value:int):void {
      stub_setter("flash.globalization.NumberFormatter", "fractionalDigits");
    }
    public function get groupingPattern():String {
      stub_getter("flash.globalization.NumberFormatter", "groupingPattern");
      return "";
    }
    public function set groupingPattern(value:String):void {
      stub_setter("flash.globalization.NumberFormatter", "groupingPattern");
    }
    public function get groupingSeparator():String {
      stub_getter("flash.globalization.NumberFormatter", "groupingSeparator");
      return "";
    }
    public function set groupingSeparator(value:String):void {
      stub_setter("flash.globalization.NumberFormatter", "groupingSeparator");
    }
    public function get lastOperationStatus():String {
      stub_getter("flash.globalization.NumberFormatter", "lastOperationStatus");
      return "";
    }
    public function get leadingZero():Boolean {
      stub_getter("flash.globalization.NumberFormatter", "leadingZero");
      return false;
    }
    public function set leadingZero(value:Boolean):void {
      stub_setter("flash.globalization.NumberFormatter", "leadingZero");
    }
    public function get negativeNumberFormat():uint {
      stub_getter("flash.globalization.NumberFormatter", "negativeNumberFormat");
      return 0;
    }
    public function set negativeNumberFormat(value:uint):void {
      stub_setter("flash.globalization.NumberFormatter", "negativeNumberFormat");
    }
    public function get negativeSymbol():String {
      stub_getter("flash.globalization.NumberFormatter", "negativeSymbol");
      return "";
    }
    public function set negativeSymbol(value:String):void {
      stub_setter("flash.globalization.NumberFormatter", "negativeSymbol");
    }
    public function get requestedLocaleIDName():String {
      return _requestedLocaleIDName;
    }
    public function get trailingZeros():Boolean {
      stub_getter("flash.globalization.NumberFormatter", "trailingZeros");
      return false;
    }
    public function set trailingZeros(value:Boolean):void {
      stub_setter("flash.globalization.NumberFormatter", "trailingZeros");
    }
    public function get useGrouping():Boolean {
      stub_getter("flash.globalization.NumberFormatter", "useGrouping");
      return false;
    }
    public function set useGrouping(value:Boolean):void {
      stub_setter("flash.globalization.NumberFormatter", "useGrouping");
    }
    public function formatInt(value:int):String {
      stub_method("flash.globalization.NumberFormatter", "formatInt");
      return "";
    }
    public function formatNumber(value:Number):String {
      stub_method("flash.globalization.NumberFormatter", "formatNumber");
      return "";
    }
    public function formatUint(value:uint):String {
      stub_method("flash.globalization.NumberFormatter", "formatUint");
      return "";
    }
    public function parse(parseString:String):flash.globalization.NumberParseResult {
      stub_method("flash.globalization.NumberFormatter", "parse");
      return null;
    }
    public function parseNumber(parseString:String):Number {
      stub_method("flash.globalization.NumberFormatter", "parseNumber");
      return 0;
    }
    public static function getAvailableLocaleIDNames():Vector.<String> {
      stub_method("flash.globalization.NumberFormatter", "getAvailableLocaleIDNames");
      return new Vector.<String>();
    }
  }
}
