package flash.net {
  import flash.events.EventDispatcher;

  // The socket's connection and messages are the socket layer's; what a
  // script can read without a connection is the domain it would connect from.
  public class XMLSocket extends EventDispatcher {
    public function XMLSocket() {
      super();
    }

    public native function get domain():String;
  }
}
