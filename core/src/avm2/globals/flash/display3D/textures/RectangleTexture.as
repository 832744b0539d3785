package flash.display3D.textures {
  import flash.display.BitmapData;
  import flash.utils.ByteArray;

  [NativeHooks(instance_allocator="class_::refuse_instantiation")]
  public final class RectangleTexture extends TextureBase {
    public native function uploadFromBitmapData(source:BitmapData):void;
    public native function uploadFromByteArray(data:ByteArray, byteArrayOffset:uint):void;
  }
}
