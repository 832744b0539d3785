package flash.net {
  import flash.events.EventDispatcher;

  // What NetStream.play2 is to play: the stream, the part of it and how to
  // move to it from the one playing.
  public dynamic class NetStreamPlayOptions extends flash.events.EventDispatcher {
    public function NetStreamPlayOptions() {
      super();
    }
    public var len:Number = -1;
    public var offset:Number = -1;
    public var oldStreamName:String;
    public var start:Number = -2;
    public var streamName:String;
    public var transition:String;
  }
}
