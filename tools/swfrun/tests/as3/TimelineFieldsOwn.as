package {
  import flash.text.TextField;

  // The class a timeline field's symbol is bound to.
  public class TimelineFieldsOwn extends TextField {
    public static var made:int = 0;

    public function TimelineFieldsOwn() {
      ++made;
      trace("own constructor", text);
    }
  }
}
