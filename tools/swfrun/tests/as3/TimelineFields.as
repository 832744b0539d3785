package {
  import flash.display.MovieClip;
  import flash.text.TextField;
  import flash.utils.getQualifiedClassName;

  // Text fields placed by the timeline: each gets its object when the frame
  // is constructed, of the class its symbol is bound to or else TextField,
  // and a named one is set on the document's variable of its name; a field
  // whose class's constructor throws is left without an object.
  public class TimelineFields extends MovieClip {
    private static const TIMELINE_CLASSES:Array = [TimelineFieldsOwn, TimelineFieldsRefusing];
    public var label:TextField;
    public var own:TimelineFieldsOwn;

    public function TimelineFields() {
      trace("children", numChildren);
      for (var i:int = 0; i < numChildren; ++i) {
        var field:TextField = getChildAt(i) as TextField;
        if (field) trace(getQualifiedClassName(field), field.name, field.text, field.type);
        else trace(i, getChildAt(i));
      }
      trace("variables", label === getChildByName("label"), label.text, own === getChildAt(2), own.text);
      trace("own field made", TimelineFieldsOwn.made);
    }
  }
}
