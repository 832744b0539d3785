package {
  import flash.display.Sprite;
  import flash.display.Stage3D;
  import flash.display3D.Context3D;
  import flash.events.Event;

  // The back buffer's size rules, which change at SWF 30.
  public class BackBuffers extends Sprite {
    public function BackBuffers() {
      const s:Stage3D = stage.stage3Ds[0];
      s.addEventListener("context3DCreate", function(e:Event):void {
        const c:Context3D = s.context3D;
        attempt("0 0 0 false", function():void { c.configureBackBuffer(0, 0, 0, false); });
        attempt("0 0 0 true", function():void { c.configureBackBuffer(0, 0, 0, true); });
        attempt("32 16385", function():void { c.configureBackBuffer(32, 16385, 0); });
        attempt("31 16385", function():void { c.configureBackBuffer(31, 16385, 0); });
        attempt("16384 32", function():void { c.configureBackBuffer(16384, 32, 0, false); });
      });
      s.requestContext3D();
    }

    private function attempt(name:String, call:Function):void {
      try {
        call();
        trace(name, "passed");
      } catch (e:Error) {
        trace(name, e.errorID, e.message);
      }
    }
  }
}
