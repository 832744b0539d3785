package {
  import flash.utils.ByteArray;

  // Bound to the movie's binary data by its SymbolClass tag.
  public class EmbeddedMovie extends ByteArray {
  }
}
