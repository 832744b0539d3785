package flash.system {
  import __kestrune__.stub_method;

  public final class ConnexionsClient {
    public function ConnexionsClient() {
    }
    public function Connexions():* {
      stub_method("flash.system.ConnexionsClient", "Connexions");
      return null;
    }
    public function _init(topLocation:String, documentReferrer:String, windowLocation:String, movie:String, userAgent:String, timeout:uint):void {
      stub_method("flash.system.ConnexionsClient", "_init");
    }
    public function autoAdd(port:int):* {
      stub_method("flash.system.ConnexionsClient", "autoAdd");
      return null;
    }
    public function manualAdd(port:int):* {
      stub_method("flash.system.ConnexionsClient", "manualAdd");
      return null;
    }
  }
}
