package flash.globalization {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_method;

  public final class StringTools {
    private var _requestedLocaleIDName:String;

    public function StringTools(requestedLocaleIDName:String) {
      _requestedLocaleIDName = requestedLocaleIDName;
    }
    public function get actualLocaleIDName():String {
      stub_getter("flash.globalization.StringTools", "actualLocaleIDName");
      return "";
    }
    public function get lastOperationStatus():String {
      stub_getter("flash.globalization.StringTools", "lastOperationStatus");
      return "";
    }
    public function get requestedLocaleIDName():String {
      return _requestedLocaleIDName;
    }
    public function toLowerCase(s:String):String {
      stub_method("flash.globalization.StringTools", "toLowerCase");
      return "";
    }
    public function toUpperCase(s:String):String {
      stub_method("flash.globalization.StringTools", "toUpperCase");
      return "";
    }
    public static function getAvailableLocaleIDNames():Vector.<String> {
      stub_method("flash.globalization.StringTools", "getAvailableLocaleIDNames");
      return new Vector.<String>();
    }
  }
}
