package flash.net {
  [NativeHooks(instance_allocator="class_::refuse_instantiation")]
  public final class ObjectEncoding {
    public static const AMF0:uint = 0;
    public static const AMF3:uint = 3;
    public static const DEFAULT:uint = 3;

    public static native function get dynamicPropertyWriter():IDynamicPropertyWriter;
    public static native function set dynamicPropertyWriter(value:IDynamicPropertyWriter):void;
  }
}
