package flash.system {
  import __kestrune__.stub_getter;

  public class SecurityDomain {
    private static var _currentDomain:SecurityDomain;

    public static function get currentDomain():SecurityDomain {
      if (_currentDomain == null) _currentDomain = instantiateInternal();
      return _currentDomain;
    }

    private static native function instantiateInternal():flash.system.SecurityDomain;

    public function get domainID():String {
      stub_getter("flash.system.SecurityDomain", "domainID");
      return "";
    }
  }
}
