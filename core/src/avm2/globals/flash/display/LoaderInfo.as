package flash.display {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_method;
  import __kestrune__.stub_setter;
  import flash.errors.IllegalOperationError;
  import flash.events.Event;
  import flash.events.EventDispatcher;
  import flash.events.UncaughtErrorEvents;
  import flash.system.ApplicationDomain;
  import flash.utils.ByteArray;

  // Every instance is made by the engine (for the root movie, the stage and
  // each Loader); `new LoaderInfo()` is refused.
  [NativeHooks(instance_allocator="class_::refuse_instantiation")]
  public class LoaderInfo extends EventDispatcher {
    public native function get width():int;
    public native function get height():int;
    public native function get frameRate():Number;
    public native function get swfVersion():uint;
    public native function get actionScriptVersion():uint;
    public native function get sameDomain():Boolean;
    public native function get childAllowsParent():Boolean;
    public native function get parentAllowsChild():Boolean;
    public native function get isURLInaccessible():Boolean;
    public native function get bytesTotal():uint;
    public native function get bytesLoaded():uint;
    public native function get url():String;
    public native function get loaderURL():String;
    public native function get content():flash.display.DisplayObject;
    public native function get contentType():String;
    public native function get parameters():Object;
    public native function get applicationDomain():flash.system.ApplicationDomain;
    public native function get bytes():flash.utils.ByteArray;
    public native function get loader():flash.display.Loader;
    public native function get sharedEvents():flash.events.EventDispatcher;
    public native function get uncaughtErrorEvents():flash.events.UncaughtErrorEvents;

    override public function dispatchEvent(event:flash.events.Event):Boolean {
      throw new IllegalOperationError("Error #2118: The LoaderInfo class does not implement this method.", 2118);
    }

    public function get parentSandboxBridge():Object {
      stub_getter("flash.display.LoaderInfo", "parentSandboxBridge");
      return null;
    }
    public function set parentSandboxBridge(value:Object):void {
      stub_setter("flash.display.LoaderInfo", "parentSandboxBridge");
    }
    public function get childSandboxBridge():Object {
      stub_getter("flash.display.LoaderInfo", "childSandboxBridge");
      return null;
    }
    public function set childSandboxBridge(value:Object):void {
      stub_setter("flash.display.LoaderInfo", "childSandboxBridge");
    }

    public static function getLoaderInfoByDefinition(object:Object):flash.display.LoaderInfo {
      stub_method("flash.display.LoaderInfo", "getLoaderInfoByDefinition");
      return null;
    }
  }
}
