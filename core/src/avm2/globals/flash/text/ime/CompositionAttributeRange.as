package flash.text.ime {
  public final class CompositionAttributeRange {
    public function CompositionAttributeRange(relativeStart:int, relativeEnd:int, selected:Boolean, converted:Boolean) {
      this.relativeStart = relativeStart;
      this.relativeEnd = relativeEnd;
      this.selected = selected;
      this.converted = converted;
    }
    public var converted:Boolean;
    public var relativeEnd:int;
    public var relativeStart:int;
    public var selected:Boolean;
  }
}
