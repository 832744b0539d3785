package {
  import flash.display.Sprite;

  // Function literals made by class initialisers: an error raised inside
  // one is caught, and its stack text names the closure.
  public class LibraryClosures extends Sprite {
    public static var probe:Function = function():String { return typeof LibraryClosures; };
    public static var thrower:Function = function(id:int):void { throw new RangeError("from a closure", id); };

    public function LibraryClosures() {
      trace("own class", probe());
      try {
        thrower(7);
      } catch (e:RangeError) {
        trace("caught", e.errorID, e.message);
        trace(e.getStackTrace());
      }
      var nested:Function = function():void { thrower(8); };
      try {
        nested();
      } catch (e:Error) {
        trace("caught nested", e.errorID);
        trace(e.getStackTrace());
      }
    }
  }
}
