package flash.media {
  import flash.events.EventDispatcher;

  // One play of a Sound. The natives' types are written out in full, as the
  // library's native signatures are resolved by name.
  [NativeHooks(instance_allocator="flash::media::sound_channel::allocate")]
  public final class SoundChannel extends EventDispatcher {
    public native function get position():Number;
    public native function get leftPeak():Number;
    public native function get rightPeak():Number;
    public native function get soundTransform():flash.media.SoundTransform;
    public native function set soundTransform(value:flash.media.SoundTransform):void;
    public native function stop():void;
  }
}
