package flash.utils {
  // Its members come with the natives of its package.
  public class ByteArray {
  }
}
