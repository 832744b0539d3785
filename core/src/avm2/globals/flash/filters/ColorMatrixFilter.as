package flash.filters {
  // One slot, read by position by the engine.
  public final class ColorMatrixFilter extends BitmapFilter {
    private var _matrix:Array;

    public function ColorMatrixFilter(matrix:Array = null) {
      this._matrix = matrix;
    }

    public function get matrix():Array { return _matrix; }
    public function set matrix(value:Array):void { _matrix = value; }

    override public function clone():BitmapFilter {
      return new ColorMatrixFilter(matrix);
    }
  }
}
