package {
  import flash.display.Sprite;
  import flash.events.Event;
  import flash.events.IOErrorEvent;
  import flash.events.ProgressEvent;
  import flash.media.ID3Info;
  import flash.media.Sound;
  import flash.media.SoundChannel;
  import flash.media.SoundLoaderContext;
  import flash.media.SoundTransform;
  import flash.net.URLRequest;
  import flash.utils.ByteArray;

  // Sound and SoundChannel under the null audio backend, which registers
  // every MP3 (0 ms long) and starts nothing: sounds from script's bytes,
  // the load sequence rules, queued plays, channels that never play, and
  // extract. The one URL load is of a file that is not there.
  public class SoundNatives extends Sprite {
    public function SoundNatives() {
      var s:Sound = new Sound();
      trace("new", s.length, s.bytesTotal, s.bytesLoaded, s.id3, s.url, s.isBuffering, s.isURLInaccessible);
      fromBytes();
      withoutTag();
      sequence();
      channels();
      extracting();
    }

    private static function frame(out:ByteArray, id:String, text:String):void {
      out.writeUTFBytes(id);
      out.writeUnsignedInt(text.length + 1);
      out.writeShort(0);
      out.writeByte(0);
      out.writeUTFBytes(text);
    }

    // Three MPEG-1 layer III frame headers (128 kbit/s, 44.1 kHz).
    private static function audio(out:ByteArray):void {
      for (var i:int = 0; i < 3; i++) {
        out.writeByte(0xFF);
        out.writeByte(0xFB);
        out.writeByte(0x90);
        out.writeByte(0x00);
      }
    }

    private static function tagged():ByteArray {
      var frames:ByteArray = new ByteArray();
      frame(frames, "TIT2", "Script Song");
      frame(frames, "TPE1", "An Artist");
      frame(frames, "TRCK", "3/12");
      frame(frames, "TYER", "1999");
      var out:ByteArray = new ByteArray();
      out.writeUTFBytes("ID3");
      out.writeByte(3);
      out.writeByte(0);
      out.writeByte(0);
      var n:int = frames.length;
      out.writeByte((n >> 21) & 0x7F);
      out.writeByte((n >> 14) & 0x7F);
      out.writeByte((n >> 7) & 0x7F);
      out.writeByte(n & 0x7F);
      out.writeBytes(frames);
      audio(out);
      out.position = 0;
      return out;
    }

    private static function fromBytes():void {
      var mp3:ByteArray = tagged();
      var sound:Sound = new Sound();
      sound.addEventListener("progress", function(e:ProgressEvent):void {
        trace("progress", e.bytesLoaded, e.bytesTotal, sound.id3);
      });
      sound.addEventListener("id3", function(e:Event):void {
        var id3:ID3Info = sound.id3;
        trace("id3", e.target == sound, id3.songName, id3.artist, id3.track, id3.year, id3.album);
      });
      mp3.position = 3;
      try {
        sound.loadCompressedDataFromByteArray(mp3, mp3.length - 2);
      } catch (e:ArgumentError) {
        trace("short", e.errorID, e.message, mp3.position);
      }
      mp3.position = 0;
      sound.loadCompressedDataFromByteArray(mp3, mp3.length);
      trace("loaded", mp3.position, sound.length, sound.id3 is ID3Info);
      // Once loaded, bytes and PCM are ignored, and a URL load is out of sequence.
      mp3.position = 0;
      sound.loadCompressedDataFromByteArray(null, 4);
      sound.loadCompressedDataFromByteArray(mp3, 4);
      sound.loadPCMFromByteArray(mp3, 1);
      trace("ignored", mp3.position);
      try {
        sound.load(new URLRequest("never.mp3"));
      } catch (e:Error) {
        trace("load after bytes", e.errorID);
      }
      try {
        new Sound().loadCompressedDataFromByteArray(null, 0);
      } catch (e:TypeError) {
        trace("null bytes", e.errorID, e.message);
      }
      var past:ByteArray = tagged();
      past.position = past.length + 5;
      try {
        new Sound().loadCompressedDataFromByteArray(past, 0);
      } catch (e:ArgumentError) {
        trace("position past the end", e.errorID, past.position);
      }
    }

    private static function withoutTag():void {
      var bytes:ByteArray = new ByteArray();
      audio(bytes);
      bytes.position = 0;
      var plain:Sound = new Sound();
      plain.addEventListener("id3", function(e:Event):void {
        trace("an id3 event without a tag");
      });
      plain.loadCompressedDataFromByteArray(bytes, bytes.length);
      trace("no tag", plain.id3 is ID3Info, plain.id3.songName, plain.id3.track, plain.id3.comment);
    }

    private static function sequence():void {
      var loading:Sound = new Sound();
      for each (var type:String in ["open", "progress", "id3", "complete", "httpStatus"]) {
        loading.addEventListener(type, function(e:Event):void {
          trace("unexpected", e.type);
        });
      }
      loading.addEventListener(IOErrorEvent.IO_ERROR, function(e:IOErrorEvent):void {
        trace("ioError", e.errorID, e.text, loading.length);
      });
      loading.load(new URLRequest("never.mp3"), new SoundLoaderContext(500, true));
      try {
        loading.load(new URLRequest("never.mp3"));
      } catch (e:Error) {
        trace("load twice", e.errorID, e.message);
      }
      var channels:int = 0;
      var last:SoundChannel = null;
      for (var i:int = 0; i < 33; i++) {
        last = loading.play(i);
        if (last != null) channels++;
      }
      trace("queued", channels, last);

      var pcm:Sound = new Sound();
      pcm.loadPCMFromByteArray(new ByteArray(), 0);
      try {
        pcm.load(new URLRequest("never.mp3"));
      } catch (e:Error) {
        trace("load after PCM", e.errorID);
      }
      var constructed:Sound = new Sound(new URLRequest("never.mp3"));
      try {
        constructed.load(new URLRequest("never.mp3"));
      } catch (e:Error) {
        trace("load after the constructor's", e.errorID);
      }
      var nothing:Sound = new Sound();
      nothing.load(null);
      nothing.close();
      trace("null stream", nothing.bytesTotal);
      new LoggingSound(null);
    }

    private static function channels():void {
      var bytes:ByteArray = tagged();
      var sound:Sound = new Sound();
      sound.loadCompressedDataFromByteArray(bytes, bytes.length);
      var c:SoundChannel = sound.play();
      trace("at the duration", c != null, c.position, c.leftPeak, c.rightPeak, c.soundTransform.volume);
      trace("past the duration", sound.play(1));
      c = sound.play(0, 3, new SoundTransform(0.5));
      c.soundTransform = new SoundTransform(0.25, -1);
      trace("kept", c.soundTransform.volume, c.soundTransform.leftToLeft, c.soundTransform.rightToRight);
      c.stop();
      try {
        c.soundTransform = null;
      } catch (e:TypeError) {
        trace("null transform", e.errorID, e.message);
      }
      trace("made by script", new SoundChannel().position);
    }

    private static function extracting():void {
      var s:Sound = new Sound();
      var ba:ByteArray = new ByteArray();
      for (var i:int = 0; i < 12; i++) ba.writeByte(7);
      ba.position = 10;
      s.extract(ba, 3.5);
      trace("extract", ba.length, ba.position, ba[9], ba[10], ba[11], ba[13]);
      s.extract(ba, -2);
      s.extract(ba, NaN);
      s.extract(null, 5);
      trace("nothing", ba.length, ba.position);
      try {
        s.extract(ba, 4294967290);
      } catch (e:RangeError) {
        trace("past the limit", e.errorID, ba.length, ba.position);
      }
      try {
        s.extract(new ByteArray(), 4e9);
      } catch (e:Error) {
        trace("four gigabytes", e.errorID);
      }
    }
  }
}

import flash.media.Sound;
import flash.media.SoundLoaderContext;
import flash.net.URLRequest;

// The constructor's load goes through the method table.
class LoggingSound extends Sound {
  public function LoggingSound(stream:URLRequest) {
    super(new URLRequest("never.mp3"));
  }

  override public function load(stream:URLRequest, context:SoundLoaderContext = null):void {
    trace("override load", stream.url);
  }
}
