package flash.media {
  import flash.utils.ByteArray;

  // The player's global sound state. The natives' types are written out
  // in full, as the library's native signatures are resolved by name.
  public final class SoundMixer {
    public static native function get soundTransform():flash.media.SoundTransform;
    public static native function set soundTransform(sndTransform:flash.media.SoundTransform):void;
    public static native function get bufferTime():int;
    public static native function set bufferTime(value:int):void;
    public static native function stopAll():void;
    public static native function areSoundsInaccessible():Boolean;
    public static native function computeSpectrum(outputArray:flash.utils.ByteArray, FFTMode:Boolean = false,
                                                  stretchFactor:int = 0):void;
  }
}
