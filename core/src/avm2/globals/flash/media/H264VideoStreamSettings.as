package flash.media {
  import __kestrune__.stub_method;

  public class H264VideoStreamSettings extends flash.media.VideoStreamSettings {
    private var _level:String;
    private var _profile:String;
    public function H264VideoStreamSettings() {
      super();
    }
    public function get level():String {
      return _level;
    }
    public function get profile():String {
      return _profile;
    }
    public function setProfileLevel(profile:String, level:String):void {
      stub_method("flash.media.H264VideoStreamSettings", "setProfileLevel");
    }
  }
}
