package flash.display {
  // Which triangles drawTriangles leaves out, by their winding.
  public final class TriangleCulling {
    public static const NEGATIVE:String = "negative";
    public static const NONE:String = "none";
    public static const POSITIVE:String = "positive";
  }
}
