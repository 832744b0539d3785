package flash.media {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_method;
  import flash.display.DisplayObject;
  import flash.net.NetStream;

  // A video display object: made by its allocator (from a bound symbol, else
  // empty), sized by init, showing a net stream once one is attached.
  [NativeHooks(instance_allocator="flash::media::video::allocate")]
  public class Video extends DisplayObject {
    private var _deblocking:int = 0;
    private var _smoothing:Boolean = false;

    public function Video(width:int = 320, height:int = 240) {
      init(width, height);
    }

    private native function init(width:int, height:int):void;
    public native function attachNetStream(netStream:flash.net.NetStream):void;

    public function get deblocking():int { return _deblocking; }
    public function set deblocking(value:int):void { _deblocking = value; }
    public function get smoothing():Boolean { return _smoothing; }
    public function set smoothing(value:Boolean):void { _smoothing = value; }

    public function clear():void {
      stub_method("flash.media.Video", "clear");
    }
    public function get videoWidth():int {
      stub_getter("flash.media.Video", "videoWidth");
      return 0;
    }
    public function get videoHeight():int {
      stub_getter("flash.media.Video", "videoHeight");
      return 0;
    }

    public function attachCamera(camera:flash.media.Camera):void {
      stub_method("flash.media.Video", "attachCamera");
    }
  }
}
