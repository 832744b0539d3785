package flash.display {
  // A line style that drawGraphicsData applies.
  public interface IGraphicsStroke {
  }
}
