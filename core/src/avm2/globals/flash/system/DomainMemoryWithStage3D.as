package flash.system {
  public class DomainMemoryWithStage3D {
    public function DomainMemoryWithStage3D() {
    }
  }
}
