package flash.security {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_method;

  public class X500DistinguishedName {
    public function X500DistinguishedName() {
    }
    public function get commonName():String {
      stub_getter("flash.security.X500DistinguishedName", "commonName");
      return "";
    }
    public function get countryName():String {
      stub_getter("flash.security.X500DistinguishedName", "countryName");
      return "";
    }
    public function get localityName():String {
      stub_getter("flash.security.X500DistinguishedName", "localityName");
      return "";
    }
    public function get organizationName():String {
      stub_getter("flash.security.X500DistinguishedName", "organizationName");
      return "";
    }
    public function get organizationalUnitName():String {
      stub_getter("flash.security.X500DistinguishedName", "organizationalUnitName");
      return "";
    }
    public function get stateOrProvinceName():String {
      stub_getter("flash.security.X500DistinguishedName", "stateOrProvinceName");
      return "";
    }
    public function toString():String {
      stub_method("flash.security.X500DistinguishedName", "toString");
      return "";
    }
  }
}
