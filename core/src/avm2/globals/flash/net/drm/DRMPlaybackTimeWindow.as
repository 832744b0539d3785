package flash.net.drm {
  import __kestrune__.stub_getter;

  [NativeHooks(instance_allocator="class_::refuse_instantiation")]
  public class DRMPlaybackTimeWindow {
    public function DRMPlaybackTimeWindow() {
    }
    public function get endDate():Date {
      stub_getter("flash.net.drm.DRMPlaybackTimeWindow", "endDate");
      return null;
    }
    public function get period():uint {
      stub_getter("flash.net.drm.DRMPlaybackTimeWindow", "period");
      return 0;
    }
    public function get startDate():Date {
      stub_getter("flash.net.drm.DRMPlaybackTimeWindow", "startDate");
      return null;
    }
  }
}
