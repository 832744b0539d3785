package flash.globalization {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_method;

  public final class LocaleID {
    public function LocaleID(name:String) {
    }
    public static const DEFAULT:String = "i-default";
    public function get lastOperationStatus():String {
      stub_getter("flash.globalization.LocaleID", "lastOperationStatus");
      return "";
    }
    public function get name():String {
      stub_getter("flash.globalization.LocaleID", "name");
      return "";
    }
    public function getKeysAndValues():Object {
      stub_method("flash.globalization.LocaleID", "getKeysAndValues");
      return null;
    }
    public function getLanguage():String {
      stub_method("flash.globalization.LocaleID", "getLanguage");
      return "";
    }
    public function getRegion():String {
      stub_method("flash.globalization.LocaleID", "getRegion");
      return "";
    }
    public function getScript():String {
      stub_method("flash.globalization.LocaleID", "getScript");
      return "";
    }
    public function getVariant():String {
      stub_method("flash.globalization.LocaleID", "getVariant");
      return "";
    }
    public function isRightToLeft():Boolean {
      stub_method("flash.globalization.LocaleID", "isRightToLeft");
      return false;
    }
    public static function determinePreferredLocales(want:Vector.<String>, have:Vector.<String>, keyword:String = null):Vector.<String> {
      stub_method("flash.globalization.LocaleID", "determinePreferredLocales");
      return new Vector.<String>();
    }
  }
}
