package flash.display {
  // The winding rules of a filled path.
  public final class GraphicsPathWinding {
    public static const EVEN_ODD:String = "evenOdd";
    public static const NON_ZERO:String = "nonZero";
  }
}
