package flash.net {
  // Its members come with the natives of its package.
  public final class URLRequestHeader {
  }
}
