package {
  import flash.display.SimpleButton;
  import flash.display.Sprite;
  import flash.media.SoundMixer;
  import flash.media.SoundTransform;
  import flash.utils.ByteArray;
  import flash.utils.Endian;

  // The player's global sound state as scripts see it: the mixer's
  // transform (a new object each read), its buffer time, the spectrum of a
  // silent output, and the transform record's factors and pan.
  public class SoundMixing extends Sprite {
    public function SoundMixing() {
      var t:SoundTransform = new SoundTransform();
      trace("new", t.volume, t.leftToLeft, t.leftToRight, t.rightToLeft, t.rightToRight, t.pan);
      t = new SoundTransform(0.3, -1);
      trace("given", t.volume, t.leftToLeft, t.rightToRight, t.pan);
      t.pan = 0.5;
      trace("pan 0.5", t.leftToLeft == Math.sqrt(0.5), t.rightToRight == Math.sqrt(1.5), t.pan);
      t.leftToRight = 0.1;
      trace("mixed pan", t.pan);
      t.pan = 3;
      trace("pan 3", t.leftToLeft, t.rightToRight);
      t.volume = 250;
      trace("unclamped", t.volume);

      var mixer:SoundTransform = SoundMixer.soundTransform;
      trace("mixer", mixer.volume, mixer.leftToLeft, mixer.rightToRight, mixer != SoundMixer.soundTransform);
      mixer.volume = 0.25;
      trace("changed copy", SoundMixer.soundTransform.volume);
      SoundMixer.soundTransform = mixer;
      trace("assigned", SoundMixer.soundTransform.volume);
      // Percentages: 0.255 * 100 truncates to 25.
      mixer.volume = 0.255;
      mixer.leftToRight = NaN;
      SoundMixer.soundTransform = mixer;
      trace("percentages", SoundMixer.soundTransform.volume, SoundMixer.soundTransform.leftToRight);
      var button:SimpleButton = new SimpleButton();
      trace("button", button.soundTransform.volume);
      button.soundTransform = new SoundTransform(0.75);
      trace("button sets the mixer", SoundMixer.soundTransform.volume);
      try {
        SoundMixer.soundTransform = null;
      } catch (e:TypeError) {
        trace("null", e.errorID, e.message);
      }

      SoundMixer.bufferTime = 2.7;
      trace("bufferTime", SoundMixer.bufferTime);
      trace("inaccessible", SoundMixer.areSoundsInaccessible());
      SoundMixer.stopAll();

      for each (var fft:Boolean in [false, true]) {
        var bytes:ByteArray = new ByteArray();
        for (var i:int = 0; i < 5000; i++) bytes.writeByte(7);
        SoundMixer.computeSpectrum(bytes, fft, 0);
        var zeros:int = 0;
        while (bytes.bytesAvailable > 0) if (bytes.readFloat() == 0) zeros++;
        trace("spectrum", fft, bytes.length, zeros);
      }
      var empty:ByteArray = new ByteArray();
      empty.endian = Endian.LITTLE_ENDIAN;
      empty.position = 9;
      SoundMixer.computeSpectrum(empty, false, 3);
      trace("grown", empty.length, empty.position, empty.endian);
      try {
        SoundMixer.computeSpectrum(null);
      } catch (e:TypeError) {
        trace("null array", e.errorID, e.message);
      }
    }
  }
}
