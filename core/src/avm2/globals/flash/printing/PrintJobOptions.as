package flash.printing {
  public class PrintJobOptions {
    public function PrintJobOptions(printAsBitmap:Boolean = false) {
      this.printAsBitmap = printAsBitmap;
    }
    public var printAsBitmap:Boolean;
  }
}
