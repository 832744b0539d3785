package flash.display {
  // A path that drawGraphicsData draws.
  public interface IGraphicsPath {
  }
}
