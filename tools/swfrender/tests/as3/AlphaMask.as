package {
  import flash.display.MovieClip;

  // The document class of alpha_mask.swfasm.in: its first frame script makes
  // the shade clip the mask of the content clip, both cached as bitmaps.
  public class AlphaMask extends MovieClip {
    public static var content:MovieClip;
    public static var shade:MovieClip;
    private static const TIMELINE_CLASSES:Array = [AlphaMaskContent, AlphaMaskShade];

    public function AlphaMask() {
      addFrameScript(0, frame1);
    }

    private function frame1():void {
      content.cacheAsBitmap = true;
      shade.cacheAsBitmap = true;
      content.mask = shade;
    }
  }
}
