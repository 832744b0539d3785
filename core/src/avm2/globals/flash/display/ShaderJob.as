package flash.display {
  import __kestrune__.stub_constructor;
  import __kestrune__.stub_getter;
  import __kestrune__.stub_method;
  import flash.events.EventDispatcher;

  // One run of a kernel into a BitmapData, a ByteArray or a Vector.<Number>.
  // start does the whole run before it returns, so no event follows.
  public class ShaderJob extends EventDispatcher {
    private var _shader:Shader;
    private var _target:Object;
    private var _width:int;
    private var _height:int;

    public function ShaderJob(shader:Shader = null, target:Object = null, width:int = 0, height:int = 0) {
      _shader = shader;
      _target = target;
      _width = width;
      _height = height;
      stub_constructor("flash.display.ShaderJob");
    }

    public function get shader():Shader { return _shader; }
    public function set shader(value:Shader):void { _shader = value; }
    public function get target():Object { return _target; }
    public function set target(value:Object):void { _target = value; }
    public function get width():int { return _width; }
    public function set width(value:int):void { _width = value; }
    public function get height():int { return _height; }
    public function set height(value:int):void { _height = value; }

    public function get progress():Number {
      stub_getter("flash.display.ShaderJob", "progress");
      return 0;
    }

    public function cancel():void {
      stub_method("flash.display.ShaderJob", "cancel");
    }

    public native function start(waitForCompletion:Boolean = false):void;
  }
}
