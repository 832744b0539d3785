package flash.system {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_method;
  import flash.events.EventDispatcher;
  import flash.utils.ByteArray;

  public final class AuthorizedFeaturesLoader extends flash.events.EventDispatcher {
    public function AuthorizedFeaturesLoader() {
      super();
    }
    public function get authorizedFeatures():flash.system.AuthorizedFeatures {
      stub_getter("flash.system.AuthorizedFeaturesLoader", "authorizedFeatures");
      return null;
    }
    public function loadAuthorizedFeatures():void {
      stub_method("flash.system.AuthorizedFeaturesLoader", "loadAuthorizedFeatures");
    }
    public function loadAuthorizedFeaturesFromData(data:flash.utils.ByteArray):void {
      stub_method("flash.system.AuthorizedFeaturesLoader", "loadAuthorizedFeaturesFromData");
    }
  }
}
