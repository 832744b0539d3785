package flash.display {
  public final class GraphicsTrianglePath implements IGraphicsPath, IGraphicsData {
    public var indices:Vector.<int>;
    public var vertices:Vector.<Number>;
    public var uvtData:Vector.<Number>;
    private var _culling:String;

    public function GraphicsTrianglePath(vertices:Vector.<Number> = null, indices:Vector.<int> = null,
                                         uvtData:Vector.<Number> = null, culling:String = "none") {
      this.vertices = vertices;
      this.indices = indices;
      this.uvtData = uvtData;
      this.culling = culling;
    }

    public function get culling():String {
      return _culling;
    }
    public function set culling(value:String):void {
      if (value != TriangleCulling.NONE && value != TriangleCulling.POSITIVE && value != TriangleCulling.NEGATIVE)
        Error.throwError(ArgumentError, 2008, "culling");
      _culling = value;
    }
  }
}
