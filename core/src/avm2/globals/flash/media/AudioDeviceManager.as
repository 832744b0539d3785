package flash.media {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_setter;
  import flash.events.EventDispatcher;

  public final class AudioDeviceManager extends flash.events.EventDispatcher {
    public function AudioDeviceManager() {
      super();
    }
    public function get deviceNames():Array {
      stub_getter("flash.media.AudioDeviceManager", "deviceNames");
      return [];
    }
    public function get selectedDeviceIndex():int {
      stub_getter("flash.media.AudioDeviceManager", "selectedDeviceIndex");
      return 0;
    }
    public function set selectedDeviceIndex(value:int):void {
      stub_setter("flash.media.AudioDeviceManager", "selectedDeviceIndex");
    }
    public static function get audioDeviceManager():flash.media.AudioDeviceManager {
      stub_getter("flash.media.AudioDeviceManager", "audioDeviceManager");
      return null;
    }
    public static function get isSupported():Boolean {
      return false;
    }
  }
}
