package flash.display {
  // A fill that a GraphicsStroke can take.
  public interface IGraphicsFill {
  }
}
