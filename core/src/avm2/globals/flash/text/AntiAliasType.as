package flash.text {
  // The names of TextField.antiAliasType.
  public final class AntiAliasType {
    public static const ADVANCED:String = "advanced";
    public static const NORMAL:String = "normal";
  }
}
