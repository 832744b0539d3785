package {
  // Only static functions: JSON cannot be instantiated.
  [NativeHooks(instance_allocator="object::refuse_instantiation")]
  public final class JSON {
    public static native function parse(text:String, reviver:Function = null):Object;
    public static native function stringify(value:Object, replacer:* = null, space:* = null):String;
  }
}
