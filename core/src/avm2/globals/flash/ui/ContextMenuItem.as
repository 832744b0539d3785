package flash.ui {
  import flash.display.NativeMenuItem;

  // Its members come with the natives of its package.
  public final class ContextMenuItem extends NativeMenuItem {
  }
}
