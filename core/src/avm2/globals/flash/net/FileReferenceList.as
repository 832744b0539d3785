package flash.net {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_method;
  import flash.events.EventDispatcher;

  public class FileReferenceList extends flash.events.EventDispatcher {
    public function FileReferenceList() {
      super();
    }
    public function get fileList():Array {
      stub_getter("flash.net.FileReferenceList", "fileList");
      return [];
    }
    public function browse(typeFilter:Array = null):Boolean {
      stub_method("flash.net.FileReferenceList", "browse");
      return false;
    }
  }
}
