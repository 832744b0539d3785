package flash.net {
  public class NetGroupReplicationStrategy {
    public function NetGroupReplicationStrategy() {
    }
    public static const LOWEST_FIRST:String = "lowestFirst";
    public static const RAREST_FIRST:String = "rarestFirst";
  }
}
