package flash.display {
  public final class GraphicsPath implements IGraphicsPath, IGraphicsData {
    public var commands:Vector.<int>;
    public var data:Vector.<Number>;
    private var _winding:String;

    public function GraphicsPath(commands:Vector.<int> = null, data:Vector.<Number> = null,
                                 winding:String = "evenOdd") {
      this.commands = commands;
      this.data = data;
      this.winding = winding;
    }

    public function get winding():String {
      return _winding;
    }
    public function set winding(value:String):void {
      if (value != GraphicsPathWinding.EVEN_ODD && value != GraphicsPathWinding.NON_ZERO)
        Error.throwError(ArgumentError, 2008, "winding");
      _winding = value;
    }

    public function moveTo(x:Number, y:Number):void {
      push(GraphicsPathCommand.MOVE_TO, x, y);
    }
    public function lineTo(x:Number, y:Number):void {
      push(GraphicsPathCommand.LINE_TO, x, y);
    }
    public function wideMoveTo(x:Number, y:Number):void {
      push(GraphicsPathCommand.WIDE_MOVE_TO, 0, 0);
      data.push(x, y);
    }
    public function wideLineTo(x:Number, y:Number):void {
      push(GraphicsPathCommand.WIDE_LINE_TO, 0, 0);
      data.push(x, y);
    }
    public function curveTo(controlX:Number, controlY:Number, anchorX:Number, anchorY:Number):void {
      push(GraphicsPathCommand.CURVE_TO, controlX, controlY);
      data.push(anchorX, anchorY);
    }
    [API("SWF_12")]
    public function cubicCurveTo(controlX1:Number, controlY1:Number, controlX2:Number, controlY2:Number,
                                 anchorX:Number, anchorY:Number):void {
      push(GraphicsPathCommand.CUBIC_CURVE_TO, controlX1, controlY1);
      data.push(controlX2, controlY2, anchorX, anchorY);
    }

    private function push(command:int, x:Number, y:Number):void {
      if (commands == null) commands = new Vector.<int>();
      if (data == null) data = new Vector.<Number>();
      commands.push(command);
      data.push(x, y);
    }
  }
}
