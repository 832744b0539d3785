package flash.filters {
  // Where a bevel or glow is drawn: inside, outside or both sides of the edge.
  public final class BitmapFilterType {
    public static const INNER:String = "inner";
    public static const OUTER:String = "outer";
    public static const FULL:String = "full";
  }
}
