package flash.net {
  public final class NetStreamPlayTransitions {
    public static const APPEND:String = "append";
    public static const APPEND_AND_WAIT:String = "appendAndWait";
    public static const RESET:String = "reset";
    public static const RESUME:String = "resume";
    public static const STOP:String = "stop";
    public static const SWAP:String = "swap";
    public static const SWITCH:String = "switch";
  }
}
