package flash.display3D.textures {
  import flash.display.BitmapData;
  import flash.events.Event;
  import flash.utils.ByteArray;
  import flash.utils.setTimeout;

  [NativeHooks(instance_allocator="class_::refuse_instantiation")]
  public final class Texture extends TextureBase {
    public native function uploadFromBitmapData(source:BitmapData, miplevel:uint = 0):void;
    public native function uploadFromByteArray(data:ByteArray, byteArrayOffset:uint, miplevel:uint = 0):void;

    public function uploadCompressedTextureFromByteArray(data:ByteArray, byteArrayOffset:uint,
                                                         async:Boolean = false):void {
      if (!async) {
        uploadCompressedTextureFromByteArrayInternal(data, byteArrayOffset);
        return;
      }
      // The bytes are copied now; the upload and the event come after the
      // running script.
      var copy:ByteArray = new ByteArray();
      data.position = 0;
      data.readBytes(copy);
      var self:Texture = this;
      setTimeout(function():void {
        self.uploadCompressedTextureFromByteArrayInternal(copy, byteArrayOffset);
        self.dispatchEvent(new Event("textureReady"));
      }, 0);
    }

    private native function uploadCompressedTextureFromByteArrayInternal(data:ByteArray,
                                                                         byteArrayOffset:uint):void;
  }
}
