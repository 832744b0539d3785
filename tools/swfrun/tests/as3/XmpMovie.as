package {
  import flash.utils.ByteArray;

  // Bound to the movie's binary data (a real movie with a Metadata tag) by
  // its SymbolClass tag.
  public class XmpMovie extends ByteArray {
  }
}
