package flash.system {
  public class SecurityDomain {
    private static var _currentDomain:SecurityDomain;

    public static function get currentDomain():SecurityDomain {
      if (_currentDomain == null) _currentDomain = instantiateInternal();
      return _currentDomain;
    }

    private static native function instantiateInternal():flash.system.SecurityDomain;
  }
}
