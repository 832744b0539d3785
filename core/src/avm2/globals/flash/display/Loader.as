package flash.display {
  import __kestrune__.stub_method;
  import flash.errors.IllegalOperationError;
  import flash.events.UncaughtErrorEvents;
  import flash.net.URLRequest;
  import flash.system.LoaderContext;
  import flash.utils.ByteArray;

  // The allocator makes the loader's display object and its LoaderInfo,
  // stored in the slot below (read by the natives: keep its name).
  [NativeHooks(instance_allocator="flash::display::loader::loader_allocator")]
  public class Loader extends DisplayObjectContainer {
    private var _contentLoaderInfo:flash.display.LoaderInfo;

    public function Loader() {
      super();
    }

    public function get contentLoaderInfo():flash.display.LoaderInfo { return _contentLoaderInfo; }
    public function get content():flash.display.DisplayObject { return _contentLoaderInfo.content; }
    public function get uncaughtErrorEvents():flash.events.UncaughtErrorEvents { return contentLoaderInfo.uncaughtErrorEvents; }

    public native function load(request:flash.net.URLRequest, context:flash.system.LoaderContext = null):void;
    public native function loadBytes(data:flash.utils.ByteArray, context:flash.system.LoaderContext = null):void;
    public native function unload():void;

    public function unloadAndStop(gc:Boolean = true):void {
      stub_method("flash.display.Loader", "unloadAndStop");
      unload();
    }
    public function close():void {
      stub_method("flash.display.Loader", "close");
    }

    override public function addChild(child:flash.display.DisplayObject):flash.display.DisplayObject {
      throw new IllegalOperationError("Error #2069: The Loader class does not implement this method.", 2069);
    }
    override public function addChildAt(child:flash.display.DisplayObject, index:int):flash.display.DisplayObject {
      throw new IllegalOperationError("Error #2069: The Loader class does not implement this method.", 2069);
    }
    override public function removeChild(child:flash.display.DisplayObject):flash.display.DisplayObject {
      throw new IllegalOperationError("Error #2069: The Loader class does not implement this method.", 2069);
    }
    override public function removeChildAt(index:int):flash.display.DisplayObject {
      throw new IllegalOperationError("Error #2069: The Loader class does not implement this method.", 2069);
    }
    override public function setChildIndex(child:flash.display.DisplayObject, index:int):void {
      throw new IllegalOperationError("Error #2069: The Loader class does not implement this method.", 2069);
    }
  }
}
