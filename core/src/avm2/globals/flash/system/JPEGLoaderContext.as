package flash.system {
  public class JPEGLoaderContext extends flash.system.LoaderContext {
    public function JPEGLoaderContext(deblockingFilter:Number = 0, checkPolicyFile:Boolean = false, applicationDomain:flash.system.ApplicationDomain = null, securityDomain:flash.system.SecurityDomain = null) {
      super(checkPolicyFile, applicationDomain, securityDomain);
      this.deblockingFilter = deblockingFilter;
    }
    public var deblockingFilter:Number;
  }
}
