package flash.filters {
  // Slots in the order the engine reads them by position.
  public class ShaderFilter extends BitmapFilter {
    private var _bottomExtension:int = 0;
    private var _leftExtension:int = 0;
    private var _rightExtension:int = 0;
    private var _topExtension:int = 0;
    private var _shader:*;

    public function ShaderFilter(shader:Object = null) {
      _shader = shader;
    }

    public function get bottomExtension():int { return _bottomExtension; }
    public function set bottomExtension(value:int):void { _bottomExtension = value; }
    public function get leftExtension():int { return _leftExtension; }
    public function set leftExtension(value:int):void { _leftExtension = value; }
    public function get rightExtension():int { return _rightExtension; }
    public function set rightExtension(value:int):void { _rightExtension = value; }
    public function get topExtension():int { return _topExtension; }
    public function set topExtension(value:int):void { _topExtension = value; }
    public function get shader():Object { return _shader; }
    public function set shader(value:Object):void { _shader = value; }

    override public function clone():BitmapFilter {
      var copy:ShaderFilter = new ShaderFilter(_shader);
      copy._bottomExtension = _bottomExtension;
      copy._leftExtension = _leftExtension;
      copy._rightExtension = _rightExtension;
      copy._topExtension = _topExtension;
      return copy;
    }
  }
}
