package flash.external {
  [NativeHooks(instance_allocator="class_::refuse_instantiation")]
  public final class ExternalInterface {
    public static var marshallExceptions:Boolean = false;

    public static native function get available():Boolean;
    public static native function get objectID():String;
    public static native function addCallback(functionName:String, closure:Function):void;
    public static native function call(functionName:String, ... arguments):*;
  }
}
