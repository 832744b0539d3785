package flash.text.engine {
  // Its members come with the natives of its package.
  public class ContentElement {
  }
}
