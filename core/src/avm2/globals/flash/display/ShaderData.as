package flash.display {
  import flash.utils.ByteArray;

  // The description of a kernel (its metadata, name, parameters and inputs
  // as dynamic properties) and, as engine data, the compiled kernel.
  [NativeHooks(instance_allocator="flash::display::shader_data::allocate")]
  public final dynamic class ShaderData {
    public function ShaderData(byteCode:ByteArray) {
      _setByteCode(byteCode);
    }

    private native function _setByteCode(byteCode:ByteArray):void;
  }
}
