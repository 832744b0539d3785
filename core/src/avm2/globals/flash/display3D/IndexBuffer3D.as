package flash.display3D {
  import __kestrune__.stub_method;
  import flash.utils.ByteArray;

  // 16-bit indices in a buffer of the context that made it.
  [NativeHooks(instance_allocator="class_::refuse_instantiation")]
  public final class IndexBuffer3D {
    public native function uploadFromVector(data:Vector.<uint>, startOffset:int, count:int):void;
    public native function uploadFromByteArray(data:ByteArray, byteArrayOffset:int, startOffset:int,
                                               count:int):void;
    public function dispose():void {
      stub_method("flash.display3D.IndexBuffer3D", "dispose");
    }
  }
}
