package {
  import flash.display.Sprite;
  import flash.net.LocalConnection;

  // A megabyte sent to a listening name again and again in one frame, each
  // send queued until the frame's end, until something refuses it.
  public class LocalConnectionFlood extends Sprite {
    public function LocalConnectionFlood() {
      var s:String = "x";
      for (var i:int = 0; i < 20; ++i) s += s;
      var receiver:LocalConnection = new LocalConnection();
      receiver.connect("_flood");
      var sender:LocalConnection = new LocalConnection();
      var sent:int = 0;
      try {
        for (;;) {
          sender.send("_flood", "m", s);
          ++sent;
        }
      } catch (e:Error) {
        trace("flood", e.errorID, sent > 0);
      }
    }
  }
}
