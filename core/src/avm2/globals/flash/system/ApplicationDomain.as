package flash.system {
  // Its members come with the natives of its package.
  public final class ApplicationDomain {
  }
}
