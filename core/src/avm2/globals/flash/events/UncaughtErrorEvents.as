package flash.events {
  // The dispatcher a LoaderInfo hands out for the errors no script caught.
  public class UncaughtErrorEvents extends EventDispatcher {
    public function UncaughtErrorEvents() {
      super();
    }
  }
}
