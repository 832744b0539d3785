package {
  import flash.display.Sprite;
  import flash.media.Video;
  import flash.net.NetConnection;
  import flash.net.NetStream;

  // Videos made by script: the default size, the sizes a script may give,
  // which grow with the root movie's SWF version (built at 9, 10 and 13),
  // the two slots and the stubs, and the stream a video shows.
  public class Videos extends Sprite {
    public function Videos() {
      const plain:Video = new Video();
      trace("default", plain.width, plain.height);
      const zero:Video = new Video(0, 100);
      trace("zero side", zero.width, zero.height);
      const sizes:Array = [[2880, 2880], [2881, 10], [4096, 4095], [4096, 4096], [8191, 1], [8192, 1],
                           [100000, 5368], [100000, 5369], [-1, 10], [10, -1], [-1, 0]];
      for each (var size:Array in sizes) {
        try {
          var made:Video = new Video(size[0], size[1]);
          trace(size[0], "x", size[1], "made", made.width, made.height);
        } catch (e:RangeError) {
          trace(size[0], "x", size[1], "refused", e.errorID);
        }
      }
      plain.smoothing = true;
      plain.deblocking = 2;
      trace("slots", plain.smoothing, plain.deblocking, "video size", plain.videoWidth, plain.videoHeight);
      plain.clear();
      plain.attachNetStream(null);
      plain.attachNetStream(new NetStream(new NetConnection()));
      addChild(plain);
      trace("placed", plain is Video, plain.parent == this, plain.width, plain.height);
    }
  }
}
