package flash.net.drm {
  public class DRMModuleCycleProvider {
    public function DRMModuleCycleProvider() {
    }
  }
}
