package flash.net {
  public class NetGroupReceiveMode {
    public function NetGroupReceiveMode() {
    }
    public static const EXACT:String = "exact";
    public static const NEAREST:String = "nearest";
  }
}
