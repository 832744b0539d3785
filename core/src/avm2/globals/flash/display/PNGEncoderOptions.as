package flash.display {
  // The options of BitmapData.encode for PNG.
  public final class PNGEncoderOptions {
    public var fastCompression:Boolean;

    public function PNGEncoderOptions(fastCompression:Boolean = false) {
      this.fastCompression = fastCompression;
    }
  }
}
