package flash.utils {
  public final class CompressionAlgorithm {
    public static const DEFLATE:String = "deflate";
    public static const LZMA:String = "lzma";
    public static const ZLIB:String = "zlib";
  }
}
