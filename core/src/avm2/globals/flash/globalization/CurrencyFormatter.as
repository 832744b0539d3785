package flash.globalization {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_method;
  import __kestrune__.stub_setter;

  public final class CurrencyFormatter {
    private var _requestedLocaleIDName:String;

    public function CurrencyFormatter(requestedLocaleIDName:String) {
      _requestedLocaleIDName = requestedLocaleIDName;
    }
    public function get actualLocaleIDName():String {
      stub_getter("flash.globalization.CurrencyFormatter", "actualLocaleIDName");
      return "";
    }
    public function get currencyISOCode():String {
      stub_getter("flash.globalization.CurrencyFormatter", "currencyISOCode");
      return "";
    }
    public function get currencySymbol():String {
      stub_getter("flash.globalization.CurrencyFormatter", "currencySymbol");
      return "";
    }
    public function get decimalSeparator():String {
      stub_getter("flash.globalization.CurrencyFormatter", "decimalSeparator");
      return "";
    }
    public function set decimalSeparator(value:String):void {
      stub_setter("flash.globalization.CurrencyFormatter", "decimalSeparator");
    }
    public function get digitsType():uint {
      stub_getter("flash.globalization.CurrencyFormatter", "digitsType");
      return 0;
    }
    public function set digitsType(value:uint):void {
      stub_setter("flash.globalization.CurrencyFormatter", "digitsType");
    }
    public function get fractionalDigits():int {
      stub_getter("flash.globalization.CurrencyFormatter", "fractionalDigits");
      return 0;
    }
    public function set fractionalDigits(value:int):void {
      stub_setter("flash.globalization.CurrencyFormatter", "fractionalDigits");
    }
    public function get groupingPattern():String {
      stub_getter("flash.globalization.CurrencyFormatter", "groupingPattern");
      return "";
    }
    public function set groupingPattern(value:String):void {
      stub_setter("flash.globalization.CurrencyFormatter", "groupingPattern");
    }
    public function get groupingSeparator():String {
      stub_getter("flash.globalization.CurrencyFormatter", "groupingSeparator");
      return "";
    }
    public function set groupingSeparator(value:String):void {
      stub_setter("flash.globalization.CurrencyFormatter", "groupingSeparator");
    }
    public function get lastOperationStatus():String {
      stub_getter("flash.globalization.CurrencyFormatter", "lastOperationStatus");
      return "";
    }
    public function get leadingZero():Boolean {
      stub_getter("flash.globalization.CurrencyFormatter", "leadingZero");
      return false;
    }
    public function set leadingZero(value:Boolean):void {
      stub_setter("flash.globalization.CurrencyFormatter", "leadingZero");
    }
    public function get negativeCurrencyFormat():uint {
      stub_getter("flash.globalization.CurrencyFormatter", "negativeCurrencyFormat");
      return 0;
    }
    public function set negativeCurrencyFormat(value:uint):void {
      stub_setter("flash.globalization.CurrencyFormatter", "negativeCurrencyFormat");
    }
    public function get negativeSymbol():String {
      stub_getter("flash.globalization.CurrencyFormatter", "negativeSymbol");
      return "";
    }
    public function set negativeSymbol(value:String):void {
      stub_setter("flash.globalization.CurrencyFormatter", "negativeSymbol");
    }
    public function get positiveCurrencyFormat():uint {
      stub_getter("flash.globalization.CurrencyFormatter", "positiveCurrencyFormat");
      return 0;
    }
    public function set positiveCurrencyFormat(value:uint):void {
      stub_setter("flash.globalization.CurrencyFormatter", "positiveCurrencyFormat");
    }
    public function get requestedLocaleIDName():String {
      return _requestedLocaleIDName;
    }
    public function get trailingZeros():Boolean {
      stub_getter("flash.globalization.CurrencyFormatter", "trailingZeros");
      return false;
    }
    public function set trailingZeros(value:Boolean):void {
      stub_setter("flash.globalization.CurrencyFormatter", "trailingZeros");
    }
    public function get useGrouping():Boolean {
      stub_getter("flash.globalization.CurrencyFormatter", "useGrouping");
      return false;
    }
    public function set useGrouping(value:Boolean):void {
      stub_setter("flash.globalization.CurrencyFormatter", "useGrouping");
    }
    public function format(value:Number, withCurrencySymbol:Boolean = false):String {
      stub_method("flash.globalization.CurrencyFormatter", "format");
      return "";
    }
    public function formattingWithCurrencySymbolIsSafe(requestedISOCode:String):Boolean {
      stub_method("flash.globalization.CurrencyFormatter", "formattingWithCurrencySymbolIsSafe");
      return false;
    }
    public function parse(inputString:String):flash.globalization.CurrencyParseResult {
      stub_method("flash.globalization.CurrencyFormatter", "parse");
      return null;
    }
    public function setCurrency(currencyISOCode:String, currencySymbol:String):void {
      stub_method("flash.globalization.CurrencyFormatter", "setCurrency");
    }
    public static function getAvailableLocaleIDNames():Vector.<String> {
      stub_method("flash.globalization.CurrencyFormatter", "getAvailableLocaleIDNames");
      return new Vector.<String>();
    }
  }
}
