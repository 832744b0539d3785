package flash.media {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_setter;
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

    public static function get audioPlaybackMode():String {
      stub_getter("flash.media.SoundMixer", "audioPlaybackMode");
      return "";
    }
    public static function set audioPlaybackMode(value:String):void {
      stub_setter("flash.media.SoundMixer", "audioPlaybackMode");
    }
    public static function get useSpeakerphoneForVoice():Boolean {
      stub_getter("flash.media.SoundMixer", "useSpeakerphoneForVoice");
      return false;
    }
    public static function set useSpeakerphoneForVoice(value:Boolean):void {
      stub_setter("flash.media.SoundMixer", "useSpeakerphoneForVoice");
    }
  }
}
