package flash.system {
  import __kestrune__.stub_method;
  import flash.utils.ByteArray;

  public final class AuthorizedFeatures {
    public function AuthorizedFeatures() {
    }
    public function createApplicationInstaller(strings:XML, icon:flash.utils.ByteArray):flash.system.ApplicationInstaller {
      stub_method("flash.system.AuthorizedFeatures", "createApplicationInstaller");
      return null;
    }
    public function enableAVLoader(loader:Object):Boolean {
      stub_method("flash.system.AuthorizedFeatures", "enableAVLoader");
      return false;
    }
    public function enableAVURLLoader(loader:Object):Boolean {
      stub_method("flash.system.AuthorizedFeatures", "enableAVURLLoader");
      return false;
    }
    public function enableAVURLStream(stream:Object):Boolean {
      stub_method("flash.system.AuthorizedFeatures", "enableAVURLStream");
      return false;
    }
    public function enableDiskCache(stream:Object):Boolean {
      stub_method("flash.system.AuthorizedFeatures", "enableDiskCache");
      return false;
    }
    public function enableHLSPlayback(stream:Object):Boolean {
      stub_method("flash.system.AuthorizedFeatures", "enableHLSPlayback");
      return false;
    }
    public function enableMediaPlayerHLSPlayback(player:*):Boolean {
      stub_method("flash.system.AuthorizedFeatures", "enableMediaPlayerHLSPlayback");
      return false;
    }
  }
}
