package flash.net {
  import __kestrune__.stub_method;
  import flash.events.EventDispatcher;

  public class NetMonitor extends flash.events.EventDispatcher {
    public function NetMonitor() {
      super();
    }
    public function listStreams():Vector.<flash.net.NetStream> {
      stub_method("flash.net.NetMonitor", "listStreams");
      return new Vector.<flash.net.NetStream>();
    }
  }
}
