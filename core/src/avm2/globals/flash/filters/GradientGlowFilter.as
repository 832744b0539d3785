package flash.filters {
  // Slots in name order: the engine reads them by position.
  public final class GradientGlowFilter extends BitmapFilter {
    private var _alphas:Array;
    private var _angle:Number;
    private var _blurX:Number;
    private var _blurY:Number;
    private var _colors:Array;
    private var _distance:Number;
    private var _knockout:Boolean;
    private var _quality:int;
    private var _ratios:Array;
    private var _strength:Number;
    private var _type:String;

    public function GradientGlowFilter(distance:Number = 4.0, angle:Number = 45, colors:Array = null,
                                        alphas:Array = null, ratios:Array = null, blurX:Number = 4.0,
                                        blurY:Number = 4.0, strength:Number = 1, quality:int = 1,
                                        type:String = "inner", knockout:Boolean = false) {
      _distance = distance;
      _angle = angle;
      _colors = colors;
      _alphas = alphas;
      _ratios = ratios;
      _blurX = blurX;
      _blurY = blurY;
      _strength = strength;
      _quality = quality;
      _type = type;
      _knockout = knockout;
    }

    public function get alphas():Array { return _alphas; }
    public function set alphas(value:Array):void { _alphas = value; }
    public function get angle():Number { return _angle; }
    public function set angle(value:Number):void { _angle = value; }
    public function get blurX():Number { return _blurX; }
    public function set blurX(value:Number):void { _blurX = value; }
    public function get blurY():Number { return _blurY; }
    public function set blurY(value:Number):void { _blurY = value; }
    public function get colors():Array { return _colors; }
    public function set colors(value:Array):void { _colors = value; }
    public function get distance():Number { return _distance; }
    public function set distance(value:Number):void { _distance = value; }
    public function get knockout():Boolean { return _knockout; }
    public function set knockout(value:Boolean):void { _knockout = value; }
    public function get quality():int { return _quality; }
    public function set quality(value:int):void { _quality = value; }
    public function get ratios():Array { return _ratios; }
    public function set ratios(value:Array):void { _ratios = value; }
    public function get strength():Number { return _strength; }
    public function set strength(value:Number):void { _strength = value; }
    public function get type():String { return _type; }
    public function set type(value:String):void { _type = value; }

    override public function clone():BitmapFilter {
      return new GradientGlowFilter(distance, angle, colors, alphas, ratios, blurX, blurY, strength, quality, type,
                                    knockout);
    }
  }
}
