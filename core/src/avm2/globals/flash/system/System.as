package flash.system {
  import __kestrune__.stub_setter;
  import __kestrune__.stub_getter;
  import __kestrune__.stub_method;

  [NativeHooks(instance_allocator="class_::refuse_instantiation")]
  public final class System {
    public static native function setClipboard(text:String):void;
    public static native function exit(code:uint):void;

    public static function gc():void {}
    public static function pauseForGCIfCollectionImminent(imminence:Number = 0.75):void {
      stub_method("flash.system.System", "pauseForGCIfCollectionImminent");
    }
    public static function disposeXML(node:XML):void {
      stub_method("flash.system.System", "disposeXML");
    }

    public static function get freeMemory():Number {
      stub_getter("flash.system.System", "freeMemory");
      return 1024 * 1024 * 10;
    }
    public static function get privateMemory():Number {
      stub_getter("flash.system.System", "privateMemory");
      return 1024 * 1024 * 100;
    }
    public static function get totalMemoryNumber():Number {
      stub_getter("flash.system.System", "totalMemoryNumber");
      return 1024 * 1024 * 90;
    }
    public static function get totalMemory():uint {
      return uint(totalMemoryNumber);
    }

    public static function get ime():flash.system.IME {
      stub_getter("flash.system.System", "ime");
      return null;
    }
    public static function get processCPUUsage():Number {
      stub_getter("flash.system.System", "processCPUUsage");
      return 0;
    }
    public static function get useCodePage():Boolean {
      stub_getter("flash.system.System", "useCodePage");
      return false;
    }
    public static function set useCodePage(value:Boolean):void {
      stub_setter("flash.system.System", "useCodePage");
    }
    public static function get vmVersion():String {
      stub_getter("flash.system.System", "vmVersion");
      return "";
    }
    public static function pause():void {
      stub_method("flash.system.System", "pause");
    }
    public static function resume():void {
      stub_method("flash.system.System", "resume");
    }
  }
}
