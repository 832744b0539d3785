package flash.net {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_method;
  import flash.events.EventDispatcher;
  import flash.utils.ByteArray;

  // A file the user chose through a dialog. The natives' types are written
  // out in full, as the library's native signatures are resolved by name.
  [NativeHooks(instance_allocator="flash::net::file_reference::allocate")]
  public class FileReference extends EventDispatcher {
    public native function browse(typeFilter:Array = null):Boolean;
    public native function load():void;
    private native function saveInternal(data:flash.utils.ByteArray, defaultFileName:String):void;

    public native function get name():String;
    public native function get size():Number;
    public native function get type():String;
    public native function get creationDate():Date;
    public native function get modificationDate():Date;
    public native function get data():flash.utils.ByteArray;

    // The data goes to the save dialog as a fresh copy: a ByteArray as its
    // bytes, XML as its text, anything else as its String.
    public function save(data:*, defaultFileName:String = null):void {
      var bytes:ByteArray = new ByteArray();
      if (data is ByteArray) {
        bytes.writeBytes(data as ByteArray);
      } else if (data is XML) {
        bytes.writeUTFBytes((data as XML).toXMLString());
      } else {
        bytes.writeUTFBytes(String(data));
      }
      saveInternal(bytes, defaultFileName == null ? "" : defaultFileName);
    }

    public function get creator():String {
      stub_getter("flash.net.FileReference", "creator");
      return "";
    }
    public function cancel():void {
      stub_method("flash.net.FileReference", "cancel");
    }
    public function download(request:flash.net.URLRequest, defaultFileName:String = null):void {
      stub_method("flash.net.FileReference", "download");
    }
    public function upload(request:flash.net.URLRequest, uploadDataFieldName:String = null, testUpload:Boolean = false):void {
      stub_method("flash.net.FileReference", "upload");
    }
  }
}
