package flash.net {
  public class NetGroupSendResult {
    public function NetGroupSendResult() {
    }
    public static const ERROR:String = "error";
    public static const NO_ROUTE:String = "noRoute";
    public static const SENT:String = "sent";
  }
}
