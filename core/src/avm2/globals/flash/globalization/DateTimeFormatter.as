package flash.globalization {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_method;

  public final class DateTimeFormatter {
    private var _requestedLocaleIDName:String;

    public function DateTimeFormatter(requestedLocaleIDName:String, dateStyle:String = null, timeStyle:String = null) {
      _requestedLocaleIDName = requestedLocaleIDName;
    }
    public function get actualLocaleIDName():String {
      stub_getter("flash.globalization.DateTimeFormatter", "actualLocaleIDName");
      return "";
    }
    public function get lastOperationStatus():String {
      stub_getter("flash.globalization.DateTimeFormatter", "lastOperationStatus");
      return "";
    }
    public function get requestedLocaleIDName():String {
      return _requestedLocaleIDName;
    }
    public function format(dateTime:Date):String {
      stub_method("flash.globalization.DateTimeFormatter", "format");
      return "";
    }
    public function formatUTC(dateTime:Date):String {
      stub_method("flash.globalization.DateTimeFormatter", "formatUTC");
      return "";
    }
    public function getDateStyle():String {
      stub_method("flash.globalization.DateTimeFormatter", "getDateStyle");
      return "";
    }
    public function getDateTimePattern():String {
      stub_method("flash.globalization.DateTimeFormatter", "getDateTimePattern");
      return "";
    }
    public function getFirstWeekday():int {
      stub_method("flash.globalization.DateTimeFormatter", "getFirstWeekday");
      return 0;
    }
    public function getMonthNames(nameStyle:String = null, context:String = null):Vector.<String> {
      stub_method("flash.globalization.DateTimeFormatter", "getMonthNames");
      return new Vector.<String>();
    }
    public function getTimeStyle():String {
      stub_method("flash.globalization.DateTimeFormatter", "getTimeStyle");
      return "";
    }
    public function getWeekdayNames(nameStyle:String = null, context:String = null):Vector.<String> {
      stub_method("flash.globalization.DateTimeFormatter", "getWeekdayNames");
      return new Vector.<String>();
    }
    public function setDateTimePattern(pattern:String):void {
      stub_method("flash.globalization.DateTimeFormatter", "setDateTimePattern");
    }
    public function setDateTimeStyles(dateStyle:String, timeStyle:String):void {
      stub_method("flash.globalization.DateTimeFormatter", "setDateTimeStyles");
    }
    public static function getAvailableLocaleIDNames():Vector.<String> {
      stub_method("flash.globalization.DateTimeFormatter", "getAvailableLocaleIDNames");
      return new Vector.<String>();
    }
  }
}
