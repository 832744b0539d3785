package {
  import flash.text.TextField;

  // A bound field class whose constructor throws: the field stays on the
  // timeline without a script object.
  public class TimelineFieldsRefusing extends TextField {
    public function TimelineFieldsRefusing() {
      throw new Error("refused");
    }
  }
}
