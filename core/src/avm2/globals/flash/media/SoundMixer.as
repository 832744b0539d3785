package flash.media {
  import flash.utils.ByteArray;

  // The player's global sound state.
  public final class SoundMixer {
    public static native function get soundTransform():SoundTransform;
    public static native function set soundTransform(sndTransform:SoundTransform):void;
    public static native function get bufferTime():int;
    public static native function set bufferTime(value:int):void;
    public static native function stopAll():void;
    public static native function areSoundsInaccessible():Boolean;
    public static native function computeSpectrum(outputArray:ByteArray, FFTMode:Boolean = false,
                                                  stretchFactor:int = 0):void;
  }
}
