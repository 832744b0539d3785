package flash.text {
  // The names of TextField.textInteractionMode.
  public final class TextInteractionMode {
    public static const NORMAL:String = "normal";
    public static const SELECTION:String = "selection";
  }
}
