package flash.media {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_method;
  import __kestrune__.stub_setter;
  import flash.events.EventDispatcher;
  import flash.geom.Point;
  import flash.geom.Rectangle;
  import flash.net.NetStream;

  [NativeHooks(instance_allocator="class_::refuse_instantiation")]
  public class StageVideo extends flash.events.EventDispatcher {
    public function StageVideo() {
      super();
    }
    public function get colorSpaces():Vector.<String> {
      stub_getter("flash.media.StageVideo", "colorSpaces");
      return new Vector.<String>();
    }
    public function get depth():int {
      stub_getter("flash.media.StageVideo", "depth");
      return 0;
    }
    public function set depth(value:int):void {
      stub_setter("flash.media.StageVideo", "depth");
    }
    public function get pan():flash.geom.Point {
      stub_getter("flash.media.StageVideo", "pan");
      return null;
    }
    public function set pan(value:flash.geom.Point):void {
      stub_setter("flash.media.StageVideo", "pan");
    }
    public function get videoHeight():int {
      stub_getter("flash.media.StageVideo", "videoHeight");
      return 0;
    }
    public function get videoWidth():int {
      stub_getter("flash.media.StageVideo", "videoWidth");
      return 0;
    }
    public function get viewPort():flash.geom.Rectangle {
      stub_getter("flash.media.StageVideo", "viewPort");
      return null;
    }
    public function set viewPort(value:flash.geom.Rectangle):void {
      stub_setter("flash.media.StageVideo", "viewPort");
    }
    public function get zoom():flash.geom.Point {
      stub_getter("flash.media.StageVideo", "zoom");
      return null;
    }
    public function set zoom(value:flash.geom.Point):void {
      stub_setter("flash.media.StageVideo", "zoom");
    }
    public function attachAVStream(avStream:Object):void {
      stub_method("flash.media.StageVideo", "attachAVStream");
    }
    public function attachCamera(theCamera:flash.media.Camera):void {
      stub_method("flash.media.StageVideo", "attachCamera");
    }
    public function attachNetStream(netStream:flash.net.NetStream):void {
      stub_method("flash.media.StageVideo", "attachNetStream");
    }
  }
}
