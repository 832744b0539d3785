package flash.ui {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_method;
  import flash.utils.ByteArray;

  // A game controller; GameInput never reports one here.
  public final class GameInputDevice {
    public static const MAX_BUFFER_SIZE:int = 4800;

    private var _enabled:Boolean = false;
    private var _sampleInterval:int = 0;

    public function GameInputDevice() {
    }

    public function get enabled():Boolean { return _enabled; }
    public function set enabled(value:Boolean):void { _enabled = value; }
    public function get sampleInterval():int { return _sampleInterval; }
    public function set sampleInterval(value:int):void { _sampleInterval = value; }
    public function get id():String {
      stub_getter("flash.ui.GameInputDevice", "id");
      return null;
    }
    public function get name():String {
      stub_getter("flash.ui.GameInputDevice", "name");
      return null;
    }
    public function get numControls():int {
      stub_getter("flash.ui.GameInputDevice", "numControls");
      return 0;
    }
    public function getCachedSamples(data:ByteArray, append:Boolean = false):int {
      stub_method("flash.ui.GameInputDevice", "getCachedSamples");
      return 0;
    }
    public function getControlAt(i:int):GameInputControl {
      stub_method("flash.ui.GameInputDevice", "getControlAt");
      return null;
    }
    public function startCachingSamples(numSamples:int, controls:Vector.<String>):void {
      stub_method("flash.ui.GameInputDevice", "startCachingSamples");
    }
    public function stopCachingSamples():void {
      stub_method("flash.ui.GameInputDevice", "stopCachingSamples");
    }
  }
}
