package flash.net.drm {
  import __kestrune__.stub_method;

  public class DRMRemoveFromDeviceGroupContext extends flash.net.drm.DRMManagerSession {
    public function DRMRemoveFromDeviceGroupContext() {
      super();
    }
    public function removeFromDeviceGroup(deviceGroup:flash.net.drm.DRMDeviceGroup):void {
      stub_method("flash.net.drm.DRMRemoveFromDeviceGroupContext", "removeFromDeviceGroup");
    }
  }
}
