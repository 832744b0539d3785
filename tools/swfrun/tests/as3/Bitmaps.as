package {
  import flash.display.Bitmap;
  import flash.display.MovieClip;

  // Bitmaps made by script, and classes bound to the timeline's image
  // (BitmapPic), to a shape (ShapeBoundPic, a subclass of BitmapPic) and to
  // an image that does not decode (BrokenPic).
  public class Bitmaps extends MovieClip {
    public function Bitmaps() {
      var plain:Bitmap = new Bitmap();
      trace("plain:", plain.bitmapData, plain.pixelSnapping, plain.smoothing, plain.width, plain.height,
            plain.name.substr(0, 8), /^instance\d+$/.test(plain.name));
      var next:Bitmap = new Bitmap();
      trace("names grow:", int(next.name.substr(8)) > int(plain.name.substr(8)));

      var pic:BitmapPic = new BitmapPic();
      var again:BitmapPic = new BitmapPic();
      trace("bound:", pic.bitmapData != null, pic.width, pic.height, "new data each time:",
            pic.bitmapData != again.bitmapData);
      var passed:ShapeBoundPic = new ShapeBoundPic();
      trace("shape passed over:", passed.bitmapData != null, passed.width, passed.height);

      var broken:BrokenPic = new BrokenPic();
      trace("undecodable:", broken.bitmapData, broken.width, broken.height);

      var shown:Bitmap = new Bitmap(pic.bitmapData, "always", true);
      trace("given:", shown.bitmapData == pic.bitmapData, shown.width, shown.height, shown.pixelSnapping,
            shown.smoothing);
      shown.bitmapData = null;
      trace("set null:", shown.bitmapData, shown.width, shown.height, "other still shows:",
            pic.bitmapData != null, pic.width);
      shown.bitmapData = again.bitmapData;
      trace("set:", shown.bitmapData == again.bitmapData, shown.width);

      shown.pixelSnapping = "never";
      trace("never:", shown.pixelSnapping);
      for each (var name:Object in ["AUTO", "bogus", null]) {
        try {
          shown.pixelSnapping = name as String;
          trace("set", name, "->", shown.pixelSnapping);
        } catch (e:ArgumentError) {
          trace("set", name, "->", e.errorID, e.message, "kept", shown.pixelSnapping);
        }
      }
      try {
        new Bitmap(pic.bitmapData, "AUTO");
        trace("constructed with AUTO");
      } catch (e:ArgumentError) {
        trace("constructed with AUTO:", e.errorID, e.message);
      }
      shown.smoothing = false;
      trace("smoothing:", shown.smoothing);
    }
  }
}
