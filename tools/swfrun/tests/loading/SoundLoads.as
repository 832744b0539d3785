package {
  import flash.display.Sprite;
  import flash.events.Event;
  import flash.events.IOErrorEvent;
  import flash.events.ProgressEvent;
  import flash.media.Sound;
  import flash.media.SoundChannel;
  import flash.net.URLRequest;

  // Sound loads of the files the test writes beside the movie: each line
  // tells an event the sound heard and what the sound holds then.
  public class SoundLoads extends Sprite {
    public function SoundLoads() {
      var song:Sound = listen("song.mp3");
      song.load(new URLRequest("song.mp3"));
      var channel:SoundChannel = song.play();
      trace("song.mp3 asked", channel != null, song.id3, song.length);
      var missing:Sound = listen("missing.mp3");
      missing.load(new URLRequest("missing.mp3"));
    }

    private static function listen(name:String):Sound {
      var sound:Sound = new Sound();
      var tell:Function = function(e:Event):void {
        var line:String = name + ": " + e.type;
        if (e is ProgressEvent) line += " " + ProgressEvent(e).bytesLoaded + "/" + ProgressEvent(e).bytesTotal;
        if (e is IOErrorEvent) line += " " + IOErrorEvent(e).errorID + " " + IOErrorEvent(e).text;
        line += ", id3 " + (sound.id3 ? sound.id3.songName + " by " + sound.id3.artist : "none");
        trace(line);
        if (e.type != IOErrorEvent.IO_ERROR) return;
        try {
          sound.load(new URLRequest(name));
        } catch (error:Error) {
          trace(name + ": load again, " + error.errorID);
        }
      };
      for each (var type:String in ["open", "progress", "id3", "complete", "ioError", "httpStatus"]) {
        sound.addEventListener(type, tell);
      }
      return sound;
    }
  }
}
