package flash.security {
  import __kestrune__.stub_getter;
  import flash.utils.ByteArray;

  public class X509Certificate {
    public function X509Certificate() {
    }
    public function get encoded():flash.utils.ByteArray {
      stub_getter("flash.security.X509Certificate", "encoded");
      return null;
    }
    public function get issuer():flash.security.X500DistinguishedName {
      stub_getter("flash.security.X509Certificate", "issuer");
      return null;
    }
    public function get issuerUniqueID():String {
      stub_getter("flash.security.X509Certificate", "issuerUniqueID");
      return "";
    }
    public function get serialNumber():String {
      stub_getter("flash.security.X509Certificate", "serialNumber");
      return "";
    }
    public function get signatureAlgorithmOID():String {
      stub_getter("flash.security.X509Certificate", "signatureAlgorithmOID");
      return "";
    }
    public function get signatureAlgorithmParams():flash.utils.ByteArray {
      stub_getter("flash.security.X509Certificate", "signatureAlgorithmParams");
      return null;
    }
    public function get subject():flash.security.X500DistinguishedName {
      stub_getter("flash.security.X509Certificate", "subject");
      return null;
    }
    public function get subjectPublicKey():String {
      stub_getter("flash.security.X509Certificate", "subjectPublicKey");
      return "";
    }
    public function get subjectPublicKeyAlgorithmOID():String {
      stub_getter("flash.security.X509Certificate", "subjectPublicKeyAlgorithmOID");
      return "";
    }
    public function get subjectUniqueID():String {
      stub_getter("flash.security.X509Certificate", "subjectUniqueID");
      return "";
    }
    public function get validNotAfter():Date {
      stub_getter("flash.security.X509Certificate", "validNotAfter");
      return null;
    }
    public function get validNotBefore():Date {
      stub_getter("flash.security.X509Certificate", "validNotBefore");
      return null;
    }
    public function get version():uint {
      stub_getter("flash.security.X509Certificate", "version");
      return 0;
    }
  }
}
