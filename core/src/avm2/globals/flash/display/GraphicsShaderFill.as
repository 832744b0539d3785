package flash.display {
  import flash.geom.Matrix;

  public final class GraphicsShaderFill implements IGraphicsFill, IGraphicsData {
    public var shader:Object;
    public var matrix:Matrix;

    public function GraphicsShaderFill(shader:Object = null, matrix:Matrix = null) {
      this.shader = shader;
      this.matrix = matrix;
    }
  }
}
