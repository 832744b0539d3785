package flash.net.drm {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_method;
  import flash.utils.ByteArray;

  public class DRMAuthenticationContext extends flash.net.drm.DRMManagerSession {
    public function DRMAuthenticationContext() {
      super();
    }
    public function get authenticationToken():flash.utils.ByteArray {
      stub_getter("flash.net.drm.DRMAuthenticationContext", "authenticationToken");
      return null;
    }
    public function authenticate(url:String, domain:String, username:String, password:String):void {
      stub_method("flash.net.drm.DRMAuthenticationContext", "authenticate");
    }
  }
}
