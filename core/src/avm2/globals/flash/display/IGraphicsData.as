package flash.display {
  // The graphics-data records that Graphics.drawGraphicsData takes.
  public interface IGraphicsData {
  }
}
