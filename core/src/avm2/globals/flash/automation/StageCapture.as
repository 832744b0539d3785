package flash.automation {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_method;
  import __kestrune__.stub_setter;
  import flash.display.BitmapData;
  import flash.events.EventDispatcher;
  import flash.geom.Rectangle;

  public class StageCapture extends flash.events.EventDispatcher {
    public function StageCapture() {
      super();
    }
    public static const CURRENT:String = "current";
    public static const MULTIPLE:String = "multiple";
    public static const NEXT:String = "next";
    public static const RASTER:String = "raster";
    public static const SCREEN:String = "screen";
    public static const STAGE:String = "stage";
    public function get capturePTS():Number {
      stub_getter("flash.automation.StageCapture", "capturePTS");
      return 0;
    }
    public function set capturePTS(value:Number):void {
      stub_setter("flash.automation.StageCapture", "capturePTS");
    }
    public function get captureSource():String {
      stub_getter("flash.automation.StageCapture", "captureSource");
      return "";
    }
    public function set captureSource(value:String):void {
      stub_setter("flash.automation.StageCapture", "captureSource");
    }
    public function get clipRect():flash.geom.Rectangle {
      stub_getter("flash.automation.StageCapture", "clipRect");
      return null;
    }
    public function set clipRect(value:flash.geom.Rectangle):void {
      stub_setter("flash.automation.StageCapture", "clipRect");
    }
    public function get fileNameBase():String {
      stub_getter("flash.automation.StageCapture", "fileNameBase");
      return "";
    }
    public function set fileNameBase(value:String):void {
      stub_setter("flash.automation.StageCapture", "fileNameBase");
    }
    public function cancel():void {
      stub_method("flash.automation.StageCapture", "cancel");
    }
    public function capture(type:String):void {
      stub_method("flash.automation.StageCapture", "capture");
    }
    public function captureBitmapData():flash.display.BitmapData {
      stub_method("flash.automation.StageCapture", "captureBitmapData");
      return null;
    }
  }
}
