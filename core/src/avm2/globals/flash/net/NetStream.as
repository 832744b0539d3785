package flash.net {
  import __kestrune__.stub_setter;
  import flash.media.Camera;
  import flash.media.Microphone;
  import flash.media.SoundTransform;
  import flash.media.VideoStreamSettings;
  import __kestrune__.stub_getter;
  import __kestrune__.stub_method;
  import flash.events.EventDispatcher;
  import flash.utils.ByteArray;

  // A stream played over a connection. The engine stream behind the object
  // is made with it; playing, pausing, seeking and the counters are its
  // natives.
  [NativeHooks(instance_allocator="flash::net::net_stream::allocate")]
  public class NetStream extends EventDispatcher {
    private var _bufferTime:Number = 0.1;

    public function NetStream(connection:NetConnection, peerID:String = "connectToFMS") {
      super();
    }

    public native function play(...rest):void;
    public native function pause():void;
    public native function resume():void;
    public native function togglePause():void;
    public native function seek(offset:Number):void;
    public native function appendBytes(bytes:flash.utils.ByteArray):void;

    public native function get time():Number;
    public native function get bytesLoaded():uint;
    public native function get bytesTotal():uint;
    public native function get client():Object;
    public native function set client(value:Object):void;

    public function get bufferTime():Number { return _bufferTime; }
    public function set bufferTime(value:Number):void { _bufferTime = value; }

    public function close():void {
      stub_method("flash.net.NetStream", "close");
    }
    public function get info():Object {
      stub_getter("flash.net.NetStream", "info");
      return null;
    }

    public function get audioCodec():uint {
      stub_getter("flash.net.NetStream", "audioCodec");
      return 0;
    }
    public function get audioReliable():Boolean {
      stub_getter("flash.net.NetStream", "audioReliable");
      return false;
    }
    public function set audioReliable(value:Boolean):void {
      stub_setter("flash.net.NetStream", "audioReliable");
    }
    public function get audioSampleAccess():Boolean {
      stub_getter("flash.net.NetStream", "audioSampleAccess");
      return false;
    }
    public function set audioSampleAccess(value:Boolean):void {
      stub_setter("flash.net.NetStream", "audioSampleAccess");
    }
    public function get backBufferLength():Number {
      stub_getter("flash.net.NetStream", "backBufferLength");
      return 0;
    }
    public function get backBufferTime():Number {
      stub_getter("flash.net.NetStream", "backBufferTime");
      return 0;
    }
    public function set backBufferTime(value:Number):void {
      stub_setter("flash.net.NetStream", "backBufferTime");
    }
    public function get bufferLength():Number {
      stub_getter("flash.net.NetStream", "bufferLength");
      return 0;
    }
    public function get bufferTimeMax():Number {
      stub_getter("flash.net.NetStream", "bufferTimeMax");
      return 0;
    }
    public function set bufferTimeMax(value:Number):void {
      stub_setter("flash.net.NetStream", "bufferTimeMax");
    }
    public function get checkPolicyFile():Boolean {
      stub_getter("flash.net.NetStream", "checkPolicyFile");
      return false;
    }
    public function set checkPolicyFile(value:Boolean):void {
      stub_setter("flash.net.NetStream", "checkPolicyFile");
    }
    public function get currentFPS():Number {
      stub_getter("flash.net.NetStream", "currentFPS");
      return 0;
    }
    public function get dataReliable():Boolean {
      stub_getter("flash.net.NetStream", "dataReliable");
      return false;
    }
    public function set dataReliable(value:Boolean):void {
      stub_setter("flash.net.NetStream", "dataReliable");
    }
    public function get decodedFrames():uint {
      stub_getter("flash.net.NetStream", "decodedFrames");
      return 0;
    }
    public function get farID():String {
      stub_getter("flash.net.NetStream", "farID");
      return "";
    }
    public function get farNonce():String {
      stub_getter("flash.net.NetStream", "farNonce");
      return "";
    }
    public function get inBufferSeek():Boolean {
      stub_getter("flash.net.NetStream", "inBufferSeek");
      return false;
    }
    public function set inBufferSeek(value:Boolean):void {
      stub_setter("flash.net.NetStream", "inBufferSeek");
    }
    public function get liveDelay():Number {
      stub_getter("flash.net.NetStream", "liveDelay");
      return 0;
    }
    public function get maxPauseBufferTime():Number {
      stub_getter("flash.net.NetStream", "maxPauseBufferTime");
      return 0;
    }
    public function set maxPauseBufferTime(value:Number):void {
      stub_setter("flash.net.NetStream", "maxPauseBufferTime");
    }
    public function get multicastAvailabilitySendToAll():Boolean {
      stub_getter("flash.net.NetStream", "multicastAvailabilitySendToAll");
      return false;
    }
    public function set multicastAvailabilitySendToAll(value:Boolean):void {
      stub_setter("flash.net.NetStream", "multicastAvailabilitySendToAll");
    }
    public function get multicastAvailabilityUpdatePeriod():Number {
      stub_getter("flash.net.NetStream", "multicastAvailabilityUpdatePeriod");
      return 0;
    }
    public function set multicastAvailabilityUpdatePeriod(value:Number):void {
      stub_setter("flash.net.NetStream", "multicastAvailabilityUpdatePeriod");
    }
    public function get multicastFetchPeriod():Number {
      stub_getter("flash.net.NetStream", "multicastFetchPeriod");
      return 0;
    }
    public function set multicastFetchPeriod(value:Number):void {
      stub_setter("flash.net.NetStream", "multicastFetchPeriod");
    }
    public function get multicastInfo():flash.net.NetStreamMulticastInfo {
      stub_getter("flash.net.NetStream", "multicastInfo");
      return null;
    }
    public function get multicastPushNeighborLimit():Number {
      stub_getter("flash.net.NetStream", "multicastPushNeighborLimit");
      return 0;
    }
    public function set multicastPushNeighborLimit(value:Number):void {
      stub_setter("flash.net.NetStream", "multicastPushNeighborLimit");
    }
    public function get multicastRelayMarginDuration():Number {
      stub_getter("flash.net.NetStream", "multicastRelayMarginDuration");
      return 0;
    }
    public function set multicastRelayMarginDuration(value:Number):void {
      stub_setter("flash.net.NetStream", "multicastRelayMarginDuration");
    }
    public function get multicastWindowDuration():Number {
      stub_getter("flash.net.NetStream", "multicastWindowDuration");
      return 0;
    }
    public function set multicastWindowDuration(value:Number):void {
      stub_setter("flash.net.NetStream", "multicastWindowDuration");
    }
    public function get nearNonce():String {
      stub_getter("flash.net.NetStream", "nearNonce");
      return "";
    }
    public function get objectEncoding():uint {
      stub_getter("flash.net.NetStream", "objectEncoding");
      return 0;
    }
    public function get peerStreams():Array {
      stub_getter("flash.net.NetStream", "peerStreams");
      return [];
    }
    public function get soundTransform():flash.media.SoundTransform {
      stub_getter("flash.net.NetStream", "soundTransform");
      return null;
    }
    public function set soundTransform(value:flash.media.SoundTransform):void {
      stub_setter("flash.net.NetStream", "soundTransform");
    }
    public function get useHardwareDecoder():Boolean {
      stub_getter("flash.net.NetStream", "useHardwareDecoder");
      return false;
    }
    public function set useHardwareDecoder(value:Boolean):void {
      stub_setter("flash.net.NetStream", "useHardwareDecoder");
    }
    public function get useJitterBuffer():Boolean {
      stub_getter("flash.net.NetStream", "useJitterBuffer");
      return false;
    }
    public function set useJitterBuffer(value:Boolean):void {
      stub_setter("flash.net.NetStream", "useJitterBuffer");
    }
    public function get videoCodec():uint {
      stub_getter("flash.net.NetStream", "videoCodec");
      return 0;
    }
    public function get videoReliable():Boolean {
      stub_getter("flash.net.NetStream", "videoReliable");
      return false;
    }
    public function set videoReliable(value:Boolean):void {
      stub_setter("flash.net.NetStream", "videoReliable");
    }
    public function get videoSampleAccess():Boolean {
      stub_getter("flash.net.NetStream", "videoSampleAccess");
      return false;
    }
    public function set videoSampleAccess(value:Boolean):void {
      stub_setter("flash.net.NetStream", "videoSampleAccess");
    }
    public function get videoStreamSettings():flash.media.VideoStreamSettings {
      stub_getter("flash.net.NetStream", "videoStreamSettings");
      return null;
    }
    public function set videoStreamSettings(value:flash.media.VideoStreamSettings):void {
      stub_setter("flash.net.NetStream", "videoStreamSettings");
    }
    public function appendBytesAction(netStreamAppendBytesAction:String):void {
      stub_method("flash.net.NetStream", "appendBytesAction");
    }
    public function attach(connection:flash.net.NetConnection):void {
      stub_method("flash.net.NetStream", "attach");
    }
    public function attachAudio(microphone:flash.media.Microphone):void {
      stub_method("flash.net.NetStream", "attachAudio");
    }
    public function attachCamera(theCamera:flash.media.Camera, snapshotMilliseconds:int = -1):void {
      stub_method("flash.net.NetStream", "attachCamera");
    }
    public function dispose():void {
      stub_method("flash.net.NetStream", "dispose");
    }
    public function onPeerConnect(subscriber:flash.net.NetStream):Boolean {
      stub_method("flash.net.NetStream", "onPeerConnect");
      return false;
    }
    public function play2(param:flash.net.NetStreamPlayOptions):void {
      stub_method("flash.net.NetStream", "play2");
    }
    public function publish(name:String = null, type:String = null):void {
      stub_method("flash.net.NetStream", "publish");
    }
    public function receiveAudio(flag:Boolean):void {
      stub_method("flash.net.NetStream", "receiveAudio");
    }
    public function receiveVideo(flag:Boolean):void {
      stub_method("flash.net.NetStream", "receiveVideo");
    }
    public function receiveVideoFPS(FPS:Number):void {
      stub_method("flash.net.NetStream", "receiveVideoFPS");
    }
    public function send(handlerName:String, ...restArgs):void {
      stub_method("flash.net.NetStream", "send");
    }
    public function step(frames:int):void {
      stub_method("flash.net.NetStream", "step");
    }
    public static const CONNECT_TO_FMS:String = "connectToFMS";
    public static const DIRECT_CONNECTIONS:String = "directConnections";
    public static function resetDRMVouchers():void {
      stub_method("flash.net.NetStream", "resetDRMVouchers");
    }
  }
}
