package flash.display3D.textures {
  import flash.display.BitmapData;
  import flash.utils.ByteArray;

  // Six square sides, the layers 0 to 5.
  [NativeHooks(instance_allocator="class_::refuse_instantiation")]
  public final class CubeTexture extends TextureBase {
    public native function uploadFromBitmapData(source:BitmapData, side:uint, miplevel:uint = 0):void;
    public native function uploadFromByteArray(data:ByteArray, byteArrayOffset:uint, side:uint,
                                               miplevel:uint = 0):void;
    public native function uploadCompressedTextureFromByteArray(data:ByteArray, byteArrayOffset:uint,
                                                                async:Boolean = false):void;
  }
}
