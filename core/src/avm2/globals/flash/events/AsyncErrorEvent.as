package flash.events {
  public class AsyncErrorEvent extends ErrorEvent {
    public static const ASYNC_ERROR:String = "asyncError";

    private var _error:Error;

    public function AsyncErrorEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false,
                                    text:String = "", error:Error = null) {
      super(type, bubbles, cancelable, text);
      _error = error;
    }

    public function get error():Error { return _error; }
    public function set error(value:Error):void { _error = value; }

    override public function clone():Event {
      return new AsyncErrorEvent(type, bubbles, cancelable, text, _error);
    }
    override public function toString():String {
      return formatToString("AsyncErrorEvent", "type", "bubbles", "cancelable", "eventPhase", "text", "error");
    }
  }
}
