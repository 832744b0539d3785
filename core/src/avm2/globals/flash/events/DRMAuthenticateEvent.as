package flash.events {
  import flash.net.NetStream;

  // A protected stream asks for credentials.
  public class DRMAuthenticateEvent extends Event {
    public static const AUTHENTICATION_TYPE_DRM:String = "drm";
    public static const AUTHENTICATION_TYPE_PROXY:String = "proxy";
    public static const DRM_AUTHENTICATE:String = "drmAuthenticate";

    private var _header:String;
    private var _usernamePrompt:String;
    private var _passwordPrompt:String;
    private var _urlPrompt:String;
    private var _authenticationType:String;
    private var _netstream:NetStream;

    public function DRMAuthenticateEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false,
                                         header:String = "", userPrompt:String = "", passPrompt:String = "",
                                         urlPrompt:String = "", authenticationType:String = "",
                                         netstream:NetStream = null) {
      super(type, bubbles, cancelable);
      _header = header;
      _usernamePrompt = userPrompt;
      _passwordPrompt = passPrompt;
      _urlPrompt = urlPrompt;
      _authenticationType = authenticationType;
      _netstream = netstream;
    }

    public function get header():String { return _header; }
    public function get usernamePrompt():String { return _usernamePrompt; }
    public function get passwordPrompt():String { return _passwordPrompt; }
    public function get urlPrompt():String { return _urlPrompt; }
    public function get authenticationType():String { return _authenticationType; }
    public function get netstream():NetStream { return _netstream; }

    override public function clone():Event {
      return new DRMAuthenticateEvent(type, bubbles, cancelable, _header, _usernamePrompt, _passwordPrompt, _urlPrompt,
                                      _authenticationType, _netstream);
    }
    override public function toString():String {
      return formatToString("DRMAuthenticateEvent", "type", "bubbles", "cancelable", "eventPhase", "header",
                            "usernamePrompt", "passwordPrompt", "urlPrompt", "authenticationType", "netstream");
    }
  }
}
