package flash.display {
  // The options of BitmapData.encode for JPEG: the quality, 1 to 100.
  public final class JPEGEncoderOptions {
    public var quality:uint;

    public function JPEGEncoderOptions(quality:uint = 80) {
      this.quality = quality;
    }
  }
}
