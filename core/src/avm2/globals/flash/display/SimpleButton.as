package flash.display {
  import flash.media.SoundTransform;

  // Its other members come with the natives of its package.
  public class SimpleButton extends InteractiveObject {
    // The player's global sound transform, as SoundMixer's.
    public native function get soundTransform():flash.media.SoundTransform;
    public native function set soundTransform(sndTransform:flash.media.SoundTransform):void;
  }
}
