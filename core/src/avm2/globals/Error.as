package {
  // The natives live in `error_natives`: a C++ namespace named `error` among
  // the globals would hide the engine's own `error::` from the natives beside it.
  [NativeHooks(instance_allocator="error_natives::allocate", call_handler="object::call_handler")]
  public dynamic class Error {
    public var message:*;
    public var name:*;
    private var _errorID:int;
    public static const length:int = 1;

    public function Error(message:* = "", id:* = 0) {
      this.message = message;
      this._errorID = id;
      this.name = Error.prototype.name;
    }

    public function get errorID():int { return _errorID; }
    [Native("error_natives::get_stack_trace")]
    public native function getStackTrace():String;

    [Native("error_natives::init_custom_prototype")]
    private static native function initCustomPrototype():*;
    [Native("error_natives::get_error_message")]
    public static native function getErrorMessage(index:int):String;

    // Throws a new error of `type` with the standard message of `index`, its
    // "%1".."%6" replaced by the rest arguments (a missing one by "").
    public static function throwError(type:Class, index:uint, ...rest):* {
      var text:String = getErrorMessage(index);
      var out:String = "";
      var i:int = 0;
      while (i < text.length) {
        var c:String = text.charAt(i);
        if (c == "%" && i + 1 < text.length) {
          var d:int = text.charCodeAt(i + 1) - 48;
          if (d >= 0 && d <= 9) {
            if (d - 1 >= 0 && d - 1 < 6 && d - 1 < rest.length) out += String(rest[d - 1]);
            i += 2;
            continue;
          }
        }
        out += c;
        i += 1;
      }
      throw new type(out, index);
    }

    initCustomPrototype();
    Error.prototype.name = "Error";
    Error.prototype.message = "Error";
    Error.prototype.public::toString = function():String {
      var e:Error = this;
      return e.message === "" ? e.name : e.name + ": " + e.message;
    };
  }
}
