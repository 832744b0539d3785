package flash.media {
  import flash.events.EventDispatcher;
  import flash.net.URLRequest;
  import flash.utils.ByteArray;

  // A sound from the movie's library (a class bound to a sound character),
  // from a URL or from MP3 bytes. The natives' types are written out in
  // full, as the library's native signatures are resolved by name.
  [NativeHooks(instance_allocator="flash::media::sound::allocate")]
  public class Sound extends EventDispatcher {
    public function Sound(stream:URLRequest = null, context:SoundLoaderContext = null) {
      init(stream, context);
    }

    private native function init(stream:flash.net.URLRequest, context:flash.media.SoundLoaderContext):void;
    public native function load(stream:flash.net.URLRequest, context:flash.media.SoundLoaderContext = null):void;
    public native function loadCompressedDataFromByteArray(bytes:flash.utils.ByteArray, bytesLength:uint):void;
    public native function loadPCMFromByteArray(bytes:flash.utils.ByteArray, samples:uint, format:String = "float",
                                                stereo:Boolean = true, sampleRate:Number = 44100):void;
    public native function play(startTime:Number = 0, loops:int = 0,
                                sndTransform:flash.media.SoundTransform = null):flash.media.SoundChannel;
    public native function extract(target:flash.utils.ByteArray, length:Number, startPosition:Number = -1):Number;
    public native function close():void;

    public native function get length():Number;
    public native function get bytesTotal():uint;
    public native function get bytesLoaded():uint;
    public native function get isBuffering():Boolean;
    public native function get isURLInaccessible():Boolean;
    public native function get url():String;
    public native function get id3():flash.media.ID3Info;
  }
}
