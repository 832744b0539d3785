package {
  import flash.display.BitmapData;
  import flash.display.Sprite;
  import flash.events.Event;
  import flash.events.EventDispatcher;
  import flash.events.IOErrorEvent;
  import flash.net.URLLoader;
  import flash.net.URLRequest;
  import flash.utils.ByteArray;
  import flash.utils.describeType;
  import flash.utils.getDefinitionByName;

  // Reads two lists the test writes beside the movie: classes.txt (one
  // qualified class name a line) and constants.txt ("pkg.Class.NAME<TAB>value",
  // strings quoted). Every class must resolve by name and, unless it is an
  // interface or refuses instantiation with Error #2012, construct with
  // sample arguments for its required parameters; every constant must hold
  // its value with its type. Each fault is one line; the counts come last.
  public class PublicApi extends Sprite {
    // Classes whose required parameters need more than a sample of their
    // type, and the error each of them must then raise (0: none).
    private static const ARGUMENTS:Object = {
      "flash.display.ShaderData": [[null], 2007]
    };

    public function PublicApi() {
      read("classes.txt", function(text:String):void {
        checkClasses(lines(text));
        read("constants.txt", function(text:String):void {
          checkConstants(lines(text));
        });
      });
    }

    private static function read(name:String, then:Function):void {
      var loader:URLLoader = new URLLoader();
      loader.addEventListener(Event.COMPLETE, function(e:Event):void { then(String(loader.data)); });
      loader.addEventListener(IOErrorEvent.IO_ERROR, function(e:IOErrorEvent):void {
        trace("cannot read " + name + ": " + e.text);
      });
      loader.load(new URLRequest(name));
    }

    private static function lines(text:String):Array {
      var out:Array = [];
      for each (var line:String in text.split("\n")) {
        if (line.length > 0 && line.charAt(line.length - 1) == "\r") line = line.substr(0, line.length - 1);
        if (line.length > 0) out.push(line);
      }
      return out;
    }

    private static function checkClasses(names:Array):void {
      var resolved:int = 0, constructed:int = 0, refused:int = 0, interfaces:int = 0;
      for each (var name:String in names) {
        var definition:Class;
        try {
          definition = getDefinitionByName(name) as Class;
        } catch (e:Error) {
          trace("unresolved " + name + ": " + e.message);
          continue;
        }
        if (definition == null) {
          trace("unresolved " + name + ": not a class");
          continue;
        }
        resolved++;
        var factory:XMLList = describeType(definition).factory;
        if (factory.extendsClass.length() == 0 && name != "Object") {
          interfaces++;
          continue;
        }
        var args:Array = [];
        var expectedError:int = 2012;
        if (name in ARGUMENTS) {
          args = ARGUMENTS[name][0];
          expectedError = ARGUMENTS[name][1];
        }
        else for each (var parameter:XML in factory.constructor.parameter) {
          if (String(parameter.@optional) == "true") break;
          args.push(sample(String(parameter.@type)));
        }
        try {
          construct(definition, args);
          constructed++;
        } catch (e:Error) {
          if (e.errorID == expectedError) {
            refused++;
          } else {
            trace("construct " + name + "(" + args.length + " arguments): " + e.message);
          }
        }
      }
      trace("resolved " + resolved);
      trace("constructed " + constructed + ", refused " + refused + ", interfaces " + interfaces);
    }

    // A value for a required constructor parameter of this type.
    private static function sample(type:String):* {
      switch (type) {
        case "String": return "sample";
        case "Number": case "int": case "uint": return 1;
        case "Boolean": return false;
        case "Array": return [];
        case "flash.display::DisplayObject": case "flash.display::InteractiveObject":
        case "flash.display::DisplayObjectContainer": case "flash.display::Sprite":
          return new Sprite();
        case "flash.display::BitmapData": return new BitmapData(1, 1);
        case "flash.utils::ByteArray": return new ByteArray();
        case "flash.events::IEventDispatcher": case "flash.events::EventDispatcher":
          return new EventDispatcher();
      }
      return null;
    }

    private static function construct(c:Class, a:Array):* {
      switch (a.length) {
        case 0: return new c();
        case 1: return new c(a[0]);
        case 2: return new c(a[0], a[1]);
        case 3: return new c(a[0], a[1], a[2]);
        case 4: return new c(a[0], a[1], a[2], a[3]);
        case 5: return new c(a[0], a[1], a[2], a[3], a[4]);
        case 6: return new c(a[0], a[1], a[2], a[3], a[4], a[5]);
        case 7: return new c(a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
        case 8: return new c(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
        case 9: return new c(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
        case 10: return new c(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9]);
        case 11: return new c(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10]);
        case 12: return new c(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11]);
        case 13: return new c(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12]);
        case 14: return new c(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12], a[13]);
        case 15: return new c(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12], a[13], a[14]);
        case 16: return new c(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12], a[13], a[14], a[15]);
        case 17: return new c(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12], a[13], a[14], a[15], a[16]);
        case 18: return new c(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12], a[13], a[14], a[15], a[16], a[17]);
        case 19: return new c(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12], a[13], a[14], a[15], a[16], a[17], a[18]);
        case 20: return new c(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12], a[13], a[14], a[15], a[16], a[17], a[18], a[19]);
      }
      throw new Error("more required parameters than this test passes: " + a.length);
    }

    private static function checkConstants(entries:Array):void {
      var checked:int = 0;
      for each (var entry:String in entries) {
        var tab:int = entry.indexOf("\t");
        var path:String = tab < 0 ? entry : entry.substr(0, tab);
        var expected:String = tab < 0 ? "" : entry.substr(tab + 1);
        var dot:int = path.lastIndexOf(".");
        var owner:Object;
        try {
          owner = getDefinitionByName(path.substr(0, dot));
        } catch (e:Error) {
          trace("constant " + path + ": its class does not resolve");
          continue;
        }
        var member:String = path.substr(dot + 1);
        if (!owner.hasOwnProperty(member)) {
          trace("constant " + path + ": absent");
          continue;
        }
        var actual:* = owner[member];
        if (!matches(actual, expected)) {
          trace("constant " + path + ": " + typeof(actual) + " " + actual + ", expected " + expected);
          continue;
        }
        checked++;
      }
      trace("constants " + checked);
    }

    private static function matches(actual:*, expected:String):Boolean {
      if (expected.length >= 2 && expected.charAt(0) == "\"" && expected.charAt(expected.length - 1) == "\"") {
        return actual is String && actual == unquote(expected.substr(1, expected.length - 2));
      }
      if (expected == "true" || expected == "false") return actual is Boolean && String(actual) == expected;
      if (expected == "null") return actual === null;
      if (!(actual is Number)) return false;
      var wanted:Number = Number(expected);
      if (isNaN(wanted)) return expected == "NaN" && isNaN(actual);
      return actual == wanted;
    }

    private static function unquote(text:String):String {
      var out:String = "";
      for (var i:int = 0; i < text.length; i++) {
        var c:String = text.charAt(i);
        if (c == "\\" && i + 1 < text.length) {
          c = text.charAt(++i);
          if (c == "n") {
            c = "\n";
          } else if (c == "t") {
            c = "\t";
          } else if (c == "u" && i + 4 < text.length) {
            c = String.fromCharCode(parseInt(text.substr(i + 1, 4), 16));
            i += 4;
          }
        }
        out += c;
      }
      return out;
    }
  }
}
