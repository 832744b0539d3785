package flash.automation {
  import flash.events.Event;

  public class StageCaptureEvent extends Event {
    public static const CAPTURE:String = "capture";

    private var _url:String;
    private var _checksum:uint;
    private var _pts:Number;

    public function StageCaptureEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false,
                                      url:String = "", checksum:uint = 0, pts:Number = 0) {
      super(type, bubbles, cancelable);
      _url = url;
      _checksum = checksum;
      _pts = pts;
    }

    public function get url():String { return _url; }
    public function get checksum():uint { return _checksum; }
    public function get pts():Number { return _pts; }

    override public function clone():Event {
      return new StageCaptureEvent(type, bubbles, cancelable, _url, _checksum, _pts);
    }
    override public function toString():String {
      return formatToString("StageCaptureEvent", "type", "bubbles", "cancelable", "eventPhase", "url", "checksum",
                            "pts");
    }
  }
}
