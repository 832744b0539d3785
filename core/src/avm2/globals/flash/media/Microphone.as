package flash.media {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_method;
  import __kestrune__.stub_setter;
  import flash.events.EventDispatcher;

  // This machine has no microphone: the list of names is empty and asking
  // for one gives none.
  public final class Microphone extends flash.events.EventDispatcher {
    public function Microphone() {
      super();
    }
    public function get activityLevel():Number {
      stub_getter("flash.media.Microphone", "activityLevel");
      return 0;
    }
    public function get codec():String {
      stub_getter("flash.media.Microphone", "codec");
      return "";
    }
    public function set codec(value:String):void {
      stub_setter("flash.media.Microphone", "codec");
    }
    public function get enableVAD():Boolean {
      stub_getter("flash.media.Microphone", "enableVAD");
      return false;
    }
    public function set enableVAD(value:Boolean):void {
      stub_setter("flash.media.Microphone", "enableVAD");
    }
    public function get encodeQuality():int {
      stub_getter("flash.media.Microphone", "encodeQuality");
      return 0;
    }
    public function set encodeQuality(value:int):void {
      stub_setter("flash.media.Microphone", "encodeQuality");
    }
    public function get enhancedOptions():flash.media.MicrophoneEnhancedOptions {
      stub_getter("flash.media.Microphone", "enhancedOptions");
      return null;
    }
    public function set enhancedOptions(value:flash.media.MicrophoneEnhancedOptions):void {
      stub_setter("flash.media.Microphone", "enhancedOptions");
    }
    public function get framesPerPacket():int {
      stub_getter("flash.media.Microphone", "framesPerPacket");
      return 0;
    }
    public function set framesPerPacket(value:int):void {
      stub_setter("flash.media.Microphone", "framesPerPacket");
    }
    public function get gain():Number {
      stub_getter("flash.media.Microphone", "gain");
      return 0;
    }
    public function set gain(value:Number):void {
      stub_setter("flash.media.Microphone", "gain");
    }
    public function get index():int {
      stub_getter("flash.media.Microphone", "index");
      return 0;
    }
    public function get muted():Boolean {
      stub_getter("flash.media.Microphone", "muted");
      return false;
    }
    public function get name():String {
      stub_getter("flash.media.Microphone", "name");
      return "";
    }
    public function get noiseSuppressionLevel():int {
      stub_getter("flash.media.Microphone", "noiseSuppressionLevel");
      return 0;
    }
    public function set noiseSuppressionLevel(value:int):void {
      stub_setter("flash.media.Microphone", "noiseSuppressionLevel");
    }
    public function get rate():int {
      stub_getter("flash.media.Microphone", "rate");
      return 0;
    }
    public function set rate(value:int):void {
      stub_setter("flash.media.Microphone", "rate");
    }
    public function get silenceLevel():Number {
      stub_getter("flash.media.Microphone", "silenceLevel");
      return 0;
    }
    public function get silenceTimeout():int {
      stub_getter("flash.media.Microphone", "silenceTimeout");
      return 0;
    }
    public function get soundTransform():flash.media.SoundTransform {
      stub_getter("flash.media.Microphone", "soundTransform");
      return null;
    }
    public function set soundTransform(value:flash.media.SoundTransform):void {
      stub_setter("flash.media.Microphone", "soundTransform");
    }
    public function get useEchoSuppression():Boolean {
      stub_getter("flash.media.Microphone", "useEchoSuppression");
      return false;
    }
    public static function get isSupported():Boolean {
      return false;
    }
    public static function get names():Array {
      return [];
    }
    public function setLoopBack(state:Boolean = true):void {
      stub_method("flash.media.Microphone", "setLoopBack");
    }
    public function setSilenceLevel(silenceLevel:Number, timeout:int = -1):void {
      stub_method("flash.media.Microphone", "setSilenceLevel");
    }
    public function setUseEchoSuppression(useEchoSuppression:Boolean):void {
      stub_method("flash.media.Microphone", "setUseEchoSuppression");
    }
    public static function getEnhancedMicrophone(index:int = -1):flash.media.Microphone {
      return null;
    }
    public static function getMicrophone(index:int = -1):flash.media.Microphone {
      return null;
    }
  }
}
