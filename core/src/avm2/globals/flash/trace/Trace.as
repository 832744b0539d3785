package flash.trace {
  import __kestrune__.stub_method;

  public class Trace {
    public static const FILE:Object = 1;
    public static const LISTENER:Object = 2;
    public static const METHODS:int = 1;
    public static const METHODS_AND_LINES:int = 3;
    public static const METHODS_AND_LINES_WITH_ARGS:int = 4;
    public static const METHODS_WITH_ARGS:int = 2;
    public static const OFF:int = 0;
    public static function getLevel(target:int = 2):int {
      stub_method("flash.trace.Trace", "getLevel");
      return 0;
    }
    public static function getListener():* {
      stub_method("flash.trace.Trace", "getListener");
      return null;
    }
    public static function setLevel(l:int, target:int = 2):* {
      stub_method("flash.trace.Trace", "setLevel");
      return null;
    }
    public static function setListener(f:*):* {
      stub_method("flash.trace.Trace", "setListener");
      return null;
    }
  }
}
