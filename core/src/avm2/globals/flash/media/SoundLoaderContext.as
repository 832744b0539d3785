package flash.media {
  // What Sound.load is told about buffering and policy files; the player
  // loads every sound whole and reads no policy file.
  public class SoundLoaderContext {
    public var bufferTime:Number;
    public var checkPolicyFile:Boolean;

    public function SoundLoaderContext(bufferTime:Number = 1000, checkPolicyFile:Boolean = false) {
      this.bufferTime = bufferTime;
      this.checkPolicyFile = checkPolicyFile;
    }
  }
}
