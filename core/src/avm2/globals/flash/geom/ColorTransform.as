package flash.geom {
  public class ColorTransform {
    public var redMultiplier:Number;
    public var greenMultiplier:Number;
    public var blueMultiplier:Number;
    public var alphaMultiplier:Number;
    public var redOffset:Number;
    public var greenOffset:Number;
    public var blueOffset:Number;
    public var alphaOffset:Number;

    public function ColorTransform(redMultiplier:Number = 1, greenMultiplier:Number = 1, blueMultiplier:Number = 1,
                                   alphaMultiplier:Number = 1, redOffset:Number = 0, greenOffset:Number = 0,
                                   blueOffset:Number = 0, alphaOffset:Number = 0) {
      this.redMultiplier = redMultiplier;
      this.greenMultiplier = greenMultiplier;
      this.blueMultiplier = blueMultiplier;
      this.alphaMultiplier = alphaMultiplier;
      this.redOffset = redOffset;
      this.greenOffset = greenOffset;
      this.blueOffset = blueOffset;
      this.alphaOffset = alphaOffset;
    }

    // The offsets as one 0xRRGGBB colour.
    public function get color():uint {
      return ((uint(redOffset) & 0xFF) << 16) | ((uint(greenOffset) & 0xFF) << 8) | (uint(blueOffset) & 0xFF);
    }

    // A solid colour: the multipliers 0, the offsets the colour's channels.
    public function set color(value:uint):void {
      redMultiplier = greenMultiplier = blueMultiplier = 0;
      redOffset = (value >> 16) & 0xFF;
      greenOffset = (value >> 8) & 0xFF;
      blueOffset = value & 0xFF;
    }

    // The second transform applies first, this one after it.
    public function concat(second:ColorTransform):void {
      redOffset += second.redOffset * redMultiplier;
      greenOffset += second.greenOffset * greenMultiplier;
      blueOffset += second.blueOffset * blueMultiplier;
      alphaOffset += second.alphaOffset * alphaMultiplier;
      redMultiplier *= second.redMultiplier;
      greenMultiplier *= second.greenMultiplier;
      blueMultiplier *= second.blueMultiplier;
      alphaMultiplier *= second.alphaMultiplier;
    }

    public function toString():String {
      return "(redMultiplier=" + redMultiplier + ", greenMultiplier=" + greenMultiplier + ", blueMultiplier=" +
             blueMultiplier + ", alphaMultiplier=" + alphaMultiplier + ", redOffset=" + redOffset +
             ", greenOffset=" + greenOffset + ", blueOffset=" + blueOffset + ", alphaOffset=" + alphaOffset + ")";
    }
  }
}
