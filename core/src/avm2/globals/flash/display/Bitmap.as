package flash.display {
  // Its allocator makes the display object, showing the image of a bound
  // symbol or an empty BitmapData, before the constructor runs.
  [NativeHooks(instance_allocator="flash::display::bitmap::bitmap_allocator")]
  public class Bitmap extends DisplayObject {
    public function Bitmap(bitmapData:flash.display.BitmapData = null, pixelSnapping:String = "auto",
                           smoothing:Boolean = false) {
      super();
      init(bitmapData, pixelSnapping, smoothing);
    }

    private native function init(bitmapData:flash.display.BitmapData, pixelSnapping:String,
                                 smoothing:Boolean):void;

    public native function get bitmapData():flash.display.BitmapData;
    public native function set bitmapData(value:flash.display.BitmapData):void;
    public native function get pixelSnapping():String;
    public native function set pixelSnapping(value:String):void;
    public native function get smoothing():Boolean;
    public native function set smoothing(value:Boolean):void;
  }
}
