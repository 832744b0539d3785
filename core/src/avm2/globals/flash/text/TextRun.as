package flash.text {
  // Its members come with the natives of its package.
  public class TextRun {
  }
}
