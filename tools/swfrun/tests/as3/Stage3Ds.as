package {
  import flash.display.Sprite;
  import flash.display.Stage3D;
  import flash.display3D.Context3D;
  import flash.events.Event;

  // The stage's Stage3D layers: their settings, the profile requests and
  // their errors, and the contexts made at the end of a frame with their
  // events; a new request, and a context's dispose.
  public class Stage3Ds extends Sprite {
    private var list:Vector.<Stage3D>;
    private var frame:int = 1;
    private var first:Context3D;

    public function Stage3Ds() {
      list = stage.stage3Ds;
      trace("stage3Ds", list.length, list[0] is Stage3D, list[3] == stage.stage3Ds[3]);
      trace("context3D", list[0].context3D, "position", list[0].x, list[0].y, list[0].visible);
      try {
        new Stage3D();
      } catch (e:Error) {
        trace("new Stage3D", e.errorID, e is ArgumentError);
      }
      positions(list[1]);
      for (var i:int = 0; i < list.length; i++) listen(i);
      attempt("unknown profile", function():void { list[3].requestContext3D("auto", "nonsense"); });
      attempt("empty profiles", function():void {
        list[3].requestContext3DMatchingProfiles(new Vector.<String>());
      });
      attempt("unknown among profiles", function():void {
        list[3].requestContext3DMatchingProfiles(Vector.<String>(["baseline", "Standard"]));
      });
      list[0].requestContext3D();
      list[1].requestContext3DMatchingProfiles(Vector.<String>(["baselineConstrained", "standardConstrained"]));
      list[2].requestContext3D("software", "baseline");
      list[2].requestContext3D("auto", "standard");
      list[2].visible = false;
      trace("requested", list[0].context3D, list[2].visible);
      addEventListener(Event.EXIT_FRAME, exited);
      addEventListener(Event.ENTER_FRAME, entered);
    }

    private function positions(s:Stage3D):void {
      s.x = 8191;
      s.y = -8192;
      trace("x", s.x, "y", s.y);
      for each (var bad:Number in [8191.5, -8192.5, NaN]) {
        try {
          s.x = bad;
        } catch (e:Error) {
          trace("x", bad, e.errorID, e is ArgumentError, "kept", s.x);
        }
      }
    }

    private function listen(index:int):void {
      list[index].addEventListener("context3DCreate", function(e:Event):void {
        const s:Stage3D = Stage3D(e.target);
        trace("context3DCreate", index, s.context3D.profile, e.bubbles, e.cancelable, s == list[index]);
      });
    }

    private function attempt(name:String, call:Function):void {
      try {
        call();
        trace(name, "passed");
      } catch (e:Error) {
        trace(name, e.errorID, e is ArgumentError, e.message);
      }
    }

    private function exited(e:Event):void {
      if (frame <= 2) trace("exitFrame", frame, list[0].context3D);
    }

    private function entered(e:Event):void {
      frame++;
      if (frame == 2) {
        trace("frame 2", list[0].context3D != null, list[1].context3D != null, list[2].context3D != null,
              list[3].context3D);
        first = list[0].context3D;
        list[0].requestContext3D("auto", "baselineExtended");
        trace("asked again", list[0].context3D, first.profile);
      } else if (frame == 3) {
        const second:Context3D = list[0].context3D;
        trace("frame 3 another object", second != first, first.profile, second.profile);
        second.dispose();
        trace("disposed", list[0].context3D, second.profile);
      }
    }
  }
}
