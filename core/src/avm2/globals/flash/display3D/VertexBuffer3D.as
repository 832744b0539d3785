package flash.display3D {
  import __kestrune__.stub_method;
  import flash.utils.ByteArray;

  // Vertices of data32PerVertex 32-bit words in a buffer of the context
  // that made it.
  [NativeHooks(instance_allocator="class_::refuse_instantiation")]
  public final class VertexBuffer3D {
    public native function uploadFromVector(data:Vector.<Number>, startVertex:int, numVertices:int):void;
    public native function uploadFromByteArray(data:ByteArray, byteArrayOffset:int, startVertex:int,
                                               numVertices:int):void;
    public function dispose():void {
      stub_method("flash.display3D.VertexBuffer3D", "dispose");
    }
  }
}
