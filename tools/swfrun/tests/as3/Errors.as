package {
  import flash.display.Sprite;

  // Error natives: stack traces, standard messages, prototypes, throwError.
  public class Errors extends Sprite {
    public function Errors() {
      var e:Error = new Error("boom");
      trace(e.getStackTrace());
      trace(new TypeError("typed", 5).getStackTrace());
      trace(Error.getErrorMessage(1009));
      trace(Error.getErrorMessage(5), Error.getErrorMessage(-1));
      trace(Error.getErrorMessage(1001));
      trace(Error.prototype is Error, TypeError.prototype is Error, Error.prototype.constructor === Error);
      trace(new Error().toString(), new RangeError("r").toString(), new Error("m", 7).errorID);
      try {
        Error.throwError(ArgumentError, 1063, "f()", 2, 3);
      } catch (a:ArgumentError) {
        trace(a.errorID, a.message);
      }
      try {
        Error.throwError(ArgumentError, 1063, "g()");
      } catch (b:ArgumentError) {
        trace(b.message);
      }
      try {
        var n:Object = null;
        n.x = 1;
      } catch (c:TypeError) {
        trace(c, c.name, c.errorID);
      }
    }
  }
}
// Code of the script itself runs in its initialiser.
trace(new Error("top").getStackTrace());
