package flash.net {
  import __kestrune__.stub_method;

  public final class NetGroupInfo {
    private var _objectReplicationReceiveBytesPerSecond:Number;
    private var _objectReplicationSendBytesPerSecond:Number;
    private var _postingReceiveControlBytesPerSecond:Number;
    private var _postingReceiveDataBytesPerSecond:Number;
    private var _postingSendControlBytesPerSecond:Number;
    private var _postingSendDataBytesPerSecond:Number;
    private var _routingReceiveBytesPerSecond:Number;
    private var _routingSendBytesPerSecond:Number;
    public function NetGroupInfo(postingSendDataBytesPerSecond:Number, postingSendControlBytesPerSecond:Number, postingReceiveDataBytesPerSecond:Number, postingReceiveControlBytesPerSecond:Number, routingSendBytesPerSecond:Number, routingReceiveBytesPerSecond:Number, objectReplicationSendBytesPerSecond:Number, objectReplicationReceiveBytesPerSecond:Number) {
      this._postingSendDataBytesPerSecond = postingSendDataBytesPerSecond;
      this._postingSendControlBytesPerSecond = postingSendControlBytesPerSecond;
      this._postingReceiveDataBytesPerSecond = postingReceiveDataBytesPerSecond;
      this._postingReceiveControlBytesPerSecond = postingReceiveControlBytesPerSecond;
      this._routingSendBytesPerSecond = routingSendBytesPerSecond;
      this._routingReceiveBytesPerSecond = routingReceiveBytesPerSecond;
      this._objectReplicationSendBytesPerSecond = objectReplicationSendBytesPerSecond;
      this._objectReplicationReceiveBytesPerSecond = objectReplicationReceiveBytesPerSecond;
    }
    public function get objectReplicationReceiveBytesPerSecond():Number {
      return _objectReplicationReceiveBytesPerSecond;
    }
    public function get objectReplicationSendBytesPerSecond():Number {
      return _objectReplicationSendBytesPerSecond;
    }
    public function get postingReceiveControlBytesPerSecond():Number {
      return _postingReceiveControlBytesPerSecond;
    }
    public function get postingReceiveDataBytesPerSecond():Number {
      return _postingReceiveDataBytesPerSecond;
    }
    public function get postingSendControlBytesPerSecond():Number {
      return _postingSendControlBytesPerSecond;
    }
    public function get postingSendDataBytesPerSecond():Number {
      return _postingSendDataBytesPerSecond;
    }
    public function get routingReceiveBytesPerSecond():Number {
      return _routingReceiveBytesPerSecond;
    }
    public function get routingSendBytesPerSecond():Number {
      return _routingSendBytesPerSecond;
    }
    public function toString():String {
      stub_method("flash.net.NetGroupInfo", "toString");
      return "";
    }
  }
}
