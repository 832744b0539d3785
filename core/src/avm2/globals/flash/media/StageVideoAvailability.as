package flash.media {
  public class StageVideoAvailability {
    public function StageVideoAvailability() {
    }
    public static const AVAILABLE:String = "available";
    public static const UNAVAILABLE:String = "unavailable";
  }
}
