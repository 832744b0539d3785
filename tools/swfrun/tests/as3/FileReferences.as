package {
  import flash.display.Sprite;
  import flash.events.Event;
  import flash.net.FileFilter;
  import flash.net.FileReference;
  import flash.utils.ByteArray;

  // FileReference under the null user interface, which cancels every open
  // dialog and offers no save dialog: the filter checks, the getters before
  // any choice, and the "cancel" that follows each browse in a later update.
  public class FileReferences extends Sprite {
    public function FileReferences() {
      var file:FileReference = new FileReference();
      file.addEventListener(Event.CANCEL, function(e:Event):void {
        trace("event", e.type, e.target == file, e.bubbles, e.cancelable);
      });
      file.addEventListener(Event.SELECT, function(e:Event):void { trace("event", e.type); });
      tryIt("browse(null)", function():* { return file.browse(null); });
      tryIt("browse()", function():* { return file.browse(); });
      tryIt("name", function():* { return file.name; });
      tryIt("size", function():* { return file.size; });
      tryIt("type", function():* { return file.type; });
      tryIt("creationDate", function():* { return file.creationDate; });
      tryIt("modificationDate", function():* { return file.modificationDate; });
      tryIt("load", function():* { return file.load(); });
      tryIt("data", function():* { return file.data; });
      var good:FileFilter = new FileFilter("Text", "*.txt;*.log", "TEXT");
      trace("filter", good.description, good.extension, good.macType);
      var bare:FileFilter = new FileFilter("Any", "*.*");
      trace("filter", bare.description, bare.extension, bare.macType);
      tryIt("empty extension", function():* { return file.browse([good, new FileFilter("Images", "")]); });
      tryIt("empty description", function():* { return file.browse([new FileFilter("", "*.png")]); });
      tryIt("null extension", function():* { return file.browse([new FileFilter("Images", null)]); });
      tryIt("not a filter", function():* { return file.browse([good, {description: "x", extension: "*.x"}]); });
      tryIt("a hole", function():* { var a:Array = [good]; a[2] = bare; return file.browse(a); });
      tryIt("two filters", function():* { return file.browse([good, bare]); });
      var bytes:ByteArray = new ByteArray();
      bytes.writeUTFBytes("hello");
      tryIt("save bytes", function():* { return file.save(bytes, "hello.txt"); });
      trace("bytes kept", bytes.length);
      tryIt("save empty", function():* { return file.save(new ByteArray()); });
      tryIt("save text", function():* { return file.save("text", null); });
      trace("constructed");
    }

    private static function tryIt(what:String, f:Function):void {
      try {
        trace(what, f());
      } catch (e:Error) {
        trace(what, "throws", e.name, e.errorID, e.message);
      }
    }
  }
}
