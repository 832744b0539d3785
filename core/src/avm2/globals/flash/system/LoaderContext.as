package flash.system {
  // What a script hands to Loader.load and loadBytes. The load reads the
  // application domain from its slot: keep the order of the fields.
  import flash.display.DisplayObjectContainer;

  public class LoaderContext {
    public var checkPolicyFile:Boolean;
    public var applicationDomain:ApplicationDomain;
    public var securityDomain:SecurityDomain;
    public var allowCodeImport:Boolean = true;
    public var allowLoadBytesCodeExecution:Boolean = true;
    public var parameters:Object;
    public var requestedContentParent:DisplayObjectContainer;

    public function LoaderContext(checkPolicyFile:Boolean = false, applicationDomain:ApplicationDomain = null,
                                  securityDomain:SecurityDomain = null) {
      this.checkPolicyFile = checkPolicyFile;
      this.applicationDomain = applicationDomain;
      this.securityDomain = securityDomain;
    }
  }
}
