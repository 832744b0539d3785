package flash.text.engine {
  // The justifier a TextBlock gets when none is given.
  public final class SpaceJustifier extends TextJustifier {
    public var letterSpacing:Boolean;

    public function SpaceJustifier(locale:String = "en", lineJustification:String = "unjustified",
                                   letterSpacing:Boolean = false) {
      super(locale, lineJustification);
      this.letterSpacing = letterSpacing;
    }

    // The spacing of the words, as multiples of a space's width.
    public var minimumSpacing:Number = 0.5;
    public var optimumSpacing:Number = 1;
    public var maximumSpacing:Number = 1.5;
  }
}
