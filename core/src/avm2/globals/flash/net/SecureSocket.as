package flash.net {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_method;
  import flash.security.X509Certificate;
  import flash.utils.ByteArray;

  public class SecureSocket extends flash.net.Socket {
    public function SecureSocket() {
      super();
    }
    public function get serverCertificate():flash.security.X509Certificate {
      stub_getter("flash.net.SecureSocket", "serverCertificate");
      return null;
    }
    public function get serverCertificateStatus():String {
      stub_getter("flash.net.SecureSocket", "serverCertificateStatus");
      return "";
    }
    public static function get isSupported():Boolean {
      return false;
    }
    public function addBinaryChainBuildingCertificate(certificate:flash.utils.ByteArray, trusted:Boolean):void {
      stub_method("flash.net.SecureSocket", "addBinaryChainBuildingCertificate");
    }
  }
}
