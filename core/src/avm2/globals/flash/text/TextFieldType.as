package flash.text {
  // The names of TextField.type.
  public final class TextFieldType {
    public static const DYNAMIC:String = "dynamic";
    public static const INPUT:String = "input";
  }
}
