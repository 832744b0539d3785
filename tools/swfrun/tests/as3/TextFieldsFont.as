package {
  import flash.text.Font;

  // Bound by the timeline to its embedded font.
  public class TextFieldsFont extends Font {
  }
}
