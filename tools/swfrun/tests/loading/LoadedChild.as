package {
  import flash.display.Sprite;

  // Loaded by Loaders.swf: tells when its class is constructed and where.
  public class LoadedChild extends Sprite {
    public function LoadedChild() {
      trace("child constructed, parent " + (parent != null) + ", loaderInfo " + (loaderInfo != null));
      graphics.beginFill(0xFF0000);
      graphics.drawRect(0, 0, 10, 10);
    }
  }
}
