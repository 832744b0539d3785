package flash.net.drm {
  import __kestrune__.stub_method;

  public class DRMAddToDeviceGroupContext extends flash.net.drm.DRMManagerSession {
    public function DRMAddToDeviceGroupContext() {
      super();
    }
    public function addToDeviceGroup(deviceGroup:flash.net.drm.DRMDeviceGroup, forceRefresh:Boolean):void {
      stub_method("flash.net.drm.DRMAddToDeviceGroupContext", "addToDeviceGroup");
    }
  }
}
