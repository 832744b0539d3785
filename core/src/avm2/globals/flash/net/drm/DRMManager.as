package flash.net.drm {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_method;
  import __kestrune__.stub_setter;
  import flash.events.EventDispatcher;
  import flash.utils.ByteArray;

  [NativeHooks(instance_allocator="class_::refuse_instantiation")]
  public class DRMManager extends flash.events.EventDispatcher {
    public function DRMManager() {
      super();
    }
    public static function get isSupported():Boolean {
      return false;
    }
    public static function get networkIdleTimeout():Number {
      stub_getter("flash.net.drm.DRMManager", "networkIdleTimeout");
      return 0;
    }
    public static function set networkIdleTimeout(value:Number):void {
      stub_setter("flash.net.drm.DRMManager", "networkIdleTimeout");
    }
    public function addToDeviceGroup(deviceGroup:flash.net.drm.DRMDeviceGroup, forceRefresh:Boolean = false):void {
      stub_method("flash.net.drm.DRMManager", "addToDeviceGroup");
    }
    public function authenticate(serverURL:String, domain:String, username:String, password:String):void {
      stub_method("flash.net.drm.DRMManager", "authenticate");
    }
    public function loadPreviewVoucher(contentData:flash.net.drm.DRMContentData):void {
      stub_method("flash.net.drm.DRMManager", "loadPreviewVoucher");
    }
    public function loadVoucher(contentData:flash.net.drm.DRMContentData, setting:String):void {
      stub_method("flash.net.drm.DRMManager", "loadVoucher");
    }
    public function removeFromDeviceGroup(deviceGroup:flash.net.drm.DRMDeviceGroup):void {
      stub_method("flash.net.drm.DRMManager", "removeFromDeviceGroup");
    }
    public function resetDRMVouchers():void {
      stub_method("flash.net.drm.DRMManager", "resetDRMVouchers");
    }
    public function returnVoucher(inServerURL:String, immediateCommit:Boolean, licenseID:String, policyID:String):void {
      stub_method("flash.net.drm.DRMManager", "returnVoucher");
    }
    public function setAuthenticationToken(serverUrl:String, domain:String, token:flash.utils.ByteArray):void {
      stub_method("flash.net.drm.DRMManager", "setAuthenticationToken");
    }
    public function storeVoucher(voucher:flash.utils.ByteArray):void {
      stub_method("flash.net.drm.DRMManager", "storeVoucher");
    }
    public static function getDRMManager():flash.net.drm.DRMManager {
      stub_method("flash.net.drm.DRMManager", "getDRMManager");
      return null;
    }
  }
}
