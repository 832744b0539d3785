package flash.events {
  // How a video texture is being drawn.
  public class VideoTextureEvent extends Event {
    public static const RENDER_STATE:String = "renderState";

    private var _status:String;
    private var _colorSpace:String;

    public function VideoTextureEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false,
                                      status:String = null, colorSpace:String = null) {
      super(type, bubbles, cancelable);
      _status = status;
      _colorSpace = colorSpace;
    }

    public function get status():String { return _status; }
    public function get colorSpace():String { return _colorSpace; }

    // No video is ever decoded here, so there is no codec to name.
    public function get codecInfo():String { return null; }

    override public function clone():Event {
      return new VideoTextureEvent(type, bubbles, cancelable, _status, _colorSpace);
    }
    override public function toString():String {
      return formatToString("VideoTextureEvent", "type", "bubbles", "cancelable", "eventPhase", "status", "colorSpace");
    }
  }
}
