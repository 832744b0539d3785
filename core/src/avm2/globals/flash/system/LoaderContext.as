package flash.system {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_setter;

  // What a script hands to Loader.load and loadBytes. The load reads the
  // application domain from its slot: keep the order of the fields.
  import flash.display.DisplayObjectContainer;

  public class LoaderContext {
    public var checkPolicyFile:Boolean;
    public var applicationDomain:flash.system.ApplicationDomain;
    public var securityDomain:flash.system.SecurityDomain;
    public var allowCodeImport:Boolean = true;
    public var allowLoadBytesCodeExecution:Boolean = true;
    public var parameters:Object;
    public var requestedContentParent:flash.display.DisplayObjectContainer;

    public function LoaderContext(checkPolicyFile:Boolean = false, applicationDomain:flash.system.ApplicationDomain = null,
                                  securityDomain:flash.system.SecurityDomain = null) {
      this.checkPolicyFile = checkPolicyFile;
      this.applicationDomain = applicationDomain;
      this.securityDomain = securityDomain;
    }

    public function get imageDecodingPolicy():String {
      stub_getter("flash.system.LoaderContext", "imageDecodingPolicy");
      return "";
    }
    public function set imageDecodingPolicy(value:String):void {
      stub_setter("flash.system.LoaderContext", "imageDecodingPolicy");
    }
  }
}
