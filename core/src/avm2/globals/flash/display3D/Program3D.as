package flash.display3D {
  import __kestrune__.stub_method;
  import flash.utils.ByteArray;

  // A vertex and a fragment program in AGAL, translated by the context.
  [NativeHooks(instance_allocator="class_::refuse_instantiation")]
  public final class Program3D {
    public native function upload(vertexProgram:ByteArray, fragmentProgram:ByteArray):void;
    public function dispose():void {
      stub_method("flash.display3D.Program3D", "dispose");
    }
  }
}
