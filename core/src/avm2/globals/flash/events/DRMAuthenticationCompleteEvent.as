package flash.events {
  import flash.utils.ByteArray;

  // A rights server accepted the credentials.
  public class DRMAuthenticationCompleteEvent extends Event {
    public static const AUTHENTICATION_COMPLETE:String = "authenticationComplete";

    private var _serverURL:String;
    private var _domain:String;
    private var _token:ByteArray;

    public function DRMAuthenticationCompleteEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false,
                                                   inServerURL:String = null, inDomain:String = null,
                                                   inToken:ByteArray = null) {
      super(type, bubbles, cancelable);
      _serverURL = inServerURL;
      _domain = inDomain;
      _token = inToken;
    }

    public function get serverURL():String { return _serverURL; }
    public function set serverURL(value:String):void { _serverURL = value; }
    public function get domain():String { return _domain; }
    public function set domain(value:String):void { _domain = value; }
    public function get token():ByteArray { return _token; }
    public function set token(value:ByteArray):void { _token = value; }

    override public function clone():Event {
      return new DRMAuthenticationCompleteEvent(type, bubbles, cancelable, _serverURL, _domain, _token);
    }
    override public function toString():String {
      return formatToString("DRMAuthenticationCompleteEvent", "type", "bubbles", "cancelable", "eventPhase",
                            "serverURL", "domain", "token");
    }
  }
}
