package {
  import flash.display.AVM1Movie;
  import flash.display.Bitmap;
  import flash.display.Loader;
  import flash.display.LoaderInfo;
  import flash.display.Sprite;
  import flash.events.Event;
  import flash.events.HTTPStatusEvent;
  import flash.events.IOErrorEvent;
  import flash.events.ProgressEvent;
  import flash.net.URLRequest;
  import flash.system.ApplicationDomain;
  import flash.system.LoaderContext;
  import flash.utils.ByteArray;
  import flash.utils.Endian;

  // A Loader through its states: the movie's own LoaderInfo and the
  // stage's, a load from the movie's folder with its events, the loaded
  // movie's bytes, loadBytes of those bytes compressed, a second load into
  // the same Loader, an image, an unload from an "init" listener, data of
  // no known type, a load asked for twice at once, an AVM1 movie, and a
  // missing file.
  [SWF(width="550", height="400", frameRate="25")]
  public class Loaders extends Sprite {
    private var loader:Loader = new Loader();
    private var steps:Array;
    private var plainLength:uint;

    public function Loaders() {
      own();
      refusals();
      steps = [loadFile, loadCompressedBytes, loadFileAgain, loadImage, unloadAtInit, loadUnknown, loadTwice, loadAvm1, loadMissing];
      next();
    }

    private static function attempt(label:String, f:Function):void {
      try {
        trace(label + ": " + f());
      } catch (e:Error) {
        trace(label + ": " + e.errorID + " " + e.message);
      }
    }

    private function own():void {
      var info:LoaderInfo = loaderInfo;
      trace("root", info.width, info.height, info.frameRate, info.swfVersion >= 9, info.actionScriptVersion,
            info.content == this, info.loader, info.contentType, info.url.substr(-11), info.bytesTotal > 0);
      trace("parameters new each call", info.parameters != info.parameters);
      trace("stage url", stage.loaderInfo.url == info.url, "stage content", stage.loaderInfo.content == this);
      attempt("stage width", function():* { return stage.loaderInfo.width; });
    }

    private function refusals():void {
      attempt("addChild", function():* { return loader.addChild(new Sprite()); });
      attempt("dispatchEvent", function():* { return loader.contentLoaderInfo.dispatchEvent(new Event("x")); });
      attempt("load(null)", function():* { return loader.load(null); });
      attempt("loadBytes(null)", function():* { return loader.loadBytes(null); });
      attempt("new LoaderInfo", function():* { return new LoaderInfo(); });
      var info:LoaderInfo = loader.contentLoaderInfo;
      trace("new loader", info.loader == loader, info.url, info.content, info.bytesTotal, info.bytesLoaded,
            loader.numChildren);
    }

    private function next():void {
      if (steps.length == 0) {
        trace("done");
        return;
      }
      steps.shift()();
    }

    private function listen(label:String, then:Function):void {
      var info:LoaderInfo = loader.contentLoaderInfo;
      var tell:Function = function(e:Event):void {
        var line:String = label + " " + e.type;
        if (e is ProgressEvent) line += " " + (ProgressEvent(e).bytesLoaded > 0) + " " + (ProgressEvent(e).bytesTotal > 0);
        if (e is HTTPStatusEvent) line += " " + HTTPStatusEvent(e).status;
        if (e is IOErrorEvent) line += " " + IOErrorEvent(e).text.substr(0, 18);
        trace(line);
        if (e.type == "init") trace(label + " at init", info.contentType, info.content != null, loader.numChildren);
        if (e.type == "complete" || e.type == "ioError") {
          for each (var type:String in ["open", "progress", "init", "httpStatus", "complete", "ioError"])
            info.removeEventListener(type, tell);
          then();
        }
      };
      for each (var type:String in ["open", "progress", "init", "httpStatus", "complete", "ioError"])
        info.addEventListener(type, tell);
    }

    private function loadFile():void {
      listen("file", function():void {
        var info:LoaderInfo = loader.contentLoaderInfo;
        trace("file loaded", info.url.substr(-15), info.loaderURL == loaderInfo.url, info.width > 0,
              info.swfVersion == loaderInfo.swfVersion,
              info.childAllowsParent, info.parentAllowsChild, loader.content == info.content,
              info.content.parent == loader, info.content.loaderInfo == info, info.bytesLoaded == info.bytesTotal);
        // Without a context the movie gets a domain of its own under ours.
        trace("file domains", ApplicationDomain.currentDomain.hasDefinition("LoadedChild"),
              info.applicationDomain.hasDefinition("LoadedChild"), info.applicationDomain.hasDefinition("Loaders"));
        var bytes:ByteArray = info.bytes;
        trace("bytes fresh", bytes.position, bytes.endian);
        bytes.endian = Endian.LITTLE_ENDIAN;
        trace("bytes", bytes.readMultiByte(3, "us-ascii"), bytes.readUnsignedByte() == info.swfVersion,
              bytes.readUnsignedInt() == bytes.length);
        next();
      });
      loader.load(new URLRequest("LoadedChild.swf"));
      var info:LoaderInfo = loader.contentLoaderInfo;
      trace("after load", info.url, info.content, info.contentType, info.bytesTotal, info.bytesLoaded);
      attempt("width", function():* { return info.width; });
      attempt("actionScriptVersion", function():* { return info.actionScriptVersion; });
    }

    // The loaded movie's file, as a CWS file again: its body deflated.
    private function compressed():ByteArray {
      var plain:ByteArray = loader.contentLoaderInfo.bytes;
      plainLength = plain.length;
      var body:ByteArray = new ByteArray();
      plain.position = 8;
      plain.readBytes(body);
      body.compress();
      var out:ByteArray = new ByteArray();
      out.writeMultiByte("CWS", "us-ascii");
      out.writeByte(plain[3]);
      out.endian = Endian.LITTLE_ENDIAN;
      out.writeUnsignedInt(plain.length);
      out.writeBytes(body);
      return out;
    }

    private function loadCompressedBytes():void {
      var data:ByteArray = compressed();
      var old:Object = loader.content;
      listen("bytes", function():void {
        var info:LoaderInfo = loader.contentLoaderInfo;
        var bytes:ByteArray = info.bytes;
        trace("bytes loaded", info.url.substr(-14), loader.content != old, loader.numChildren,
              bytes.readMultiByte(3, "us-ascii"), bytes.length == plainLength);
        next();
      });
      loader.loadBytes(data);
      trace("after loadBytes", loader.contentLoaderInfo.url.substr(-14), loader.numChildren);
    }

    private function loadFileAgain():void {
      listen("again", function():void {
        // Named by the context, our own domain takes the movie's classes.
        trace("again loaded", loader.numChildren, ApplicationDomain.currentDomain.hasDefinition("LoadedChild"));
        next();
      });
      loader.load(new URLRequest("LoadedChild.swf"), new LoaderContext(false, ApplicationDomain.currentDomain));
      trace("after second load", loader.numChildren);
    }

    private function loadImage():void {
      listen("image", function():void {
        var info:LoaderInfo = loader.contentLoaderInfo;
        var image:Bitmap = loader.content as Bitmap;
        trace("image loaded", image != null, image.width, image.height, image.bitmapData != null,
              info.bytesLoaded == info.bytesTotal, info.bytesTotal > 0, info.bytes.length == 0,
              loader.numChildren);
        next();
      });
      loader.load(new URLRequest("red_2x3.png"));
    }

    // A listener that unloads at "init": no "complete" follows, then or later.
    private function unloadAtInit():void {
      var info:LoaderInfo = loader.contentLoaderInfo;
      var seen:Array = [];
      var types:Array = ["open", "progress", "init", "httpStatus", "complete", "ioError"];
      var tell:Function = function(e:Event):void {
        seen.push(e.type);
        if (e.type != "init") return;
        loader.unload();
        trace("unloaded at init", loader.numChildren, info.content);
      };
      for each (var type:String in types) info.addEventListener(type, tell);
      loader.load(new URLRequest("LoadedChild.swf"));
      var frames:int = 0;
      var wait:Function = function(e:Event):void {
        if (++frames < 5) return;
        removeEventListener(Event.ENTER_FRAME, wait);
        for each (var type:String in types) info.removeEventListener(type, tell);
        trace("after unload at init", seen.join(" "));
        next();
      };
      addEventListener(Event.ENTER_FRAME, wait);
    }

    // Data of no known type: kept as bytes, reported as an error.
    private function loadUnknown():void {
      listen("unknown", function():void {
        var info:LoaderInfo = loader.contentLoaderInfo;
        trace("unknown", info.content, info.bytesTotal > 0, info.bytesLoaded == info.bytesTotal, info.bytes.length,
              loader.numChildren);
        next();
      });
      loader.load(new URLRequest("unknown_data.swfasm"));
    }

    // A load asked for again at once: only the second is heard of.
    private function loadTwice():void {
      listen("twice", function():void {
        trace("twice loaded", loader.numChildren, loader.contentLoaderInfo.url.substr(-15));
        next();
      });
      loader.load(new URLRequest("missing.swf"));
      loader.load(new URLRequest("LoadedChild.swf"));
    }

    // A movie of ActionScript 1 and 2: shown in the Loader as an AVM1Movie.
    private function loadAvm1():void {
      listen("avm1", function():void {
        var info:LoaderInfo = loader.contentLoaderInfo;
        trace("avm1 loaded", loader.content is AVM1Movie, info.actionScriptVersion, info.swfVersion,
              loader.numChildren);
        next();
      });
      loader.load(new URLRequest("child.swf"));
    }

    private function loadMissing():void {
      listen("missing", function():void {
        trace("missing", loader.contentLoaderInfo.content);
        next();
      });
      loader.load(new URLRequest("missing.swf"));
    }
  }
}
