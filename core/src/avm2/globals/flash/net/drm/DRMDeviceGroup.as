package flash.net.drm {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_setter;

  public final class DRMDeviceGroup {
    public function DRMDeviceGroup() {
    }
    public function get authenticationMethod():String {
      stub_getter("flash.net.drm.DRMDeviceGroup", "authenticationMethod");
      return "";
    }
    public function get domain():String {
      stub_getter("flash.net.drm.DRMDeviceGroup", "domain");
      return "";
    }
    public function get name():String {
      stub_getter("flash.net.drm.DRMDeviceGroup", "name");
      return "";
    }
    public function set name(value:String):void {
      stub_setter("flash.net.drm.DRMDeviceGroup", "name");
    }
    public function get serverURL():String {
      stub_getter("flash.net.drm.DRMDeviceGroup", "serverURL");
      return "";
    }
  }
}
