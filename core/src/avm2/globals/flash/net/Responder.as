package flash.net {
  [NativeHooks(instance_allocator="flash::net::responder::allocate")]
  public class Responder {
    // What init stores; the connection machinery calls them.
    private var _result:Function;
    private var _status:Function;

    public function Responder(result:Function, status:Function = null) {
      init(result, status);
    }

    private native function init(result:Function, status:Function):void;
  }
}
