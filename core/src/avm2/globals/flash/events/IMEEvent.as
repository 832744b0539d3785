package flash.events {
  // Input-method composition; no input method is ever attached here.
  public class IMEEvent extends TextEvent {
    public static const IME_COMPOSITION:String = "imeComposition";
    public static const IME_START_COMPOSITION:String = "imeStartComposition";

    private var _imeClient:Object;

    public function IMEEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, text:String = "",
                             imeClient:Object = null) {
      super(type, bubbles, cancelable, text);
      _imeClient = imeClient;
    }

    public function get imeClient():Object { return _imeClient; }
    public function set imeClient(value:Object):void { _imeClient = value; }

    override public function clone():Event {
      return new IMEEvent(type, bubbles, cancelable, text, _imeClient);
    }
    override public function toString():String {
      return formatToString("IMEEvent", "type", "bubbles", "cancelable", "eventPhase", "text", "imeClient");
    }
  }
}
