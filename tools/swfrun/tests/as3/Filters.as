package {
  import flash.display.BlendMode;
  import flash.display.PixelSnapping;
  import flash.display.Sprite;
  import flash.display.StageQuality;
  import flash.display3D.Context3DClearMask;
  import flash.display3D.Context3DTextureFormat;
  import flash.filters.BevelFilter;
  import flash.filters.BitmapFilter;
  import flash.filters.BlurFilter;
  import flash.filters.ColorMatrixFilter;
  import flash.filters.ConvolutionFilter;
  import flash.filters.DisplacementMapFilter;
  import flash.filters.DropShadowFilter;
  import flash.filters.GlowFilter;
  import flash.filters.GradientGlowFilter;
  import flash.filters.ShaderFilter;
  import flash.geom.Point;

  // Filters set on a sprite and read back: the clamps and fixed-point steps
  // of each kind, the list's errors and holes, the blend mode's names, and
  // the enumeration constant classes.
  public class Filters extends Sprite {
    private var s:Sprite = new Sprite();

    public function Filters() {
      blur();
      glow();
      fixedPoint();
      bevelTypes();
      colorMatrix();
      convolution();
      displacement();
      gradient();
      lists();
      blendModes();
      constants();
    }

    private function roundTrip(f:BitmapFilter):* {
      s.filters = [f];
      return s.filters[0];
    }

    private function failure(action:Function):String {
      try {
        action();
      } catch (e:Error) {
        return e.errorID + " " + e.message;
      }
      return "no error";
    }

    private function blur():void {
      var b:BlurFilter = roundTrip(new BlurFilter(-5, NaN, -1));
      trace("blur", b.blurX, b.blurY, b.quality);
      trace("blur quality 100", roundTrip(new BlurFilter(4, 4, 100)).quality);
      trace("blur quality 3", roundTrip(new BlurFilter(4, 4, 3)).quality);
      trace("blur 2.5", roundTrip(new BlurFilter(2.5, 1e10, 1)).blurX, roundTrip(new BlurFilter(2.5, 1e10, 1)).blurY);
    }

    private function glow():void {
      var g:GlowFilter = roundTrip(new GlowFilter());
      trace("glow", g.color, g.alpha, g.blurX, g.blurY, g.strength, g.quality, g.inner, g.knockout);
      g = roundTrip(new GlowFilter(0x123456, 1, 2, 2, 1, 2, true, true));
      trace("glow inner knockout", g.color, g.inner, g.knockout, g.quality);
    }

    private function fixedPoint():void {
      var d:DropShadowFilter = roundTrip(new DropShadowFilter(-3, 45, 0, 0.5, 4, 4, 200));
      trace("angle", d.angle);
      trace("strength", d.strength);
      trace("alpha", d.alpha, d.alpha == 127 / 255);
      trace("distance", d.distance);
      d = roundTrip(new DropShadowFilter(4, -90, 0, 1, 4, 4, -1, 1, true, false, true));
      trace("shadow", d.angle, d.strength, d.inner, d.knockout, d.hideObject);
    }

    private function bevelTypes():void {
      for each (var type:String in ["full", "Full", "", "inner", "outer"]) {
        trace("bevel type", "'" + type + "'", roundTrip(new BevelFilter(4, 45, 0xFFFFFF, 1, 0, 1, 4, 4, 1, 1, type)).type);
      }
      var b:BevelFilter = roundTrip(new BevelFilter(4, 45, 0xFF8000, 0.25, 0x0080FF, 1, 4, 4, 1, 3, "inner", true));
      trace("bevel", b.highlightColor, b.highlightAlpha == 63 / 255, b.shadowColor, b.quality, b.knockout);
    }

    private function colorMatrix():void {
      trace("matrix of 3", roundTrip(new ColorMatrixFilter([1, 2, 3])).matrix);
      var long:Array = [];
      for (var i:int = 0; i < 25; i++) long.push(i + 1);
      trace("matrix of 25", roundTrip(new ColorMatrixFilter(long)).matrix);
      var holes:Array = [];
      holes[0] = 1;
      holes[2] = 3;
      trace("matrix with a hole", roundTrip(new ColorMatrixFilter(holes)).matrix);
      trace("null matrix", roundTrip(new ColorMatrixFilter(null)).matrix);
      trace("matrix of 0.1", roundTrip(new ColorMatrixFilter([0.1])).matrix[0]);
    }

    private function convolution():void {
      var c:ConvolutionFilter = roundTrip(new ConvolutionFilter(3, 3, [1, 2, 3, 4], 2, 0.5, false, true, 0xFF00FF, 0.5));
      trace("convolution", c.matrixX, c.matrixY, c.matrix, c.divisor, c.bias, c.preserveAlpha, c.clamp, c.color);
      var holes:Array = [];
      holes[0] = 1;
      holes[2] = 3;
      trace("convolution hole", roundTrip(new ConvolutionFilter(3, 1, holes)).matrix);
      c = roundTrip(new ConvolutionFilter(300, 1, [1]));
      trace("convolution 300", c.matrixX, c.matrixY, c.matrix.length);
    }

    private function displacement():void {
      var d:DisplacementMapFilter =
          roundTrip(new DisplacementMapFilter(null, new Point(1.7, -2.2), 257, 2, 3, 4, "clamp", 0xABCDEF, 1));
      trace("displacement", d.mapBitmap, d.mapPoint.x, d.mapPoint.y, d.componentX, d.componentY, d.scaleX, d.scaleY,
            d.mode, d.color);
      trace("mode Clamp", failure(function():void {
        s.filters = [new DisplacementMapFilter(null, null, 0, 0, 0, 0, "Clamp")];
      }));
      trace("mode null", roundTrip(new DisplacementMapFilter(null, null, 0, 0, 0, 0, null)).mode);
    }

    private function gradient():void {
      var g:GradientGlowFilter =
          roundTrip(new GradientGlowFilter(4, 45, [0xFF0000, 0x00FF00, 0x0000FF], [1, NaN], [-1, 300, 0, 0]));
      trace("gradient", g.colors, g.alphas, g.ratios, g.type);
      g = roundTrip(new GradientGlowFilter(4, 45, null, [1], [0]));
      trace("gradient without colours", g.colors.length);
    }

    private function lists():void {
      s.filters = [new BlurFilter()];
      var first:Array = s.filters;
      var second:Array = s.filters;
      trace("two reads", first == second, first[0] == second[0], first[0].blurX == second[0].blurX);
      s.filters = [];
      trace("after []", s.filters.length);
      s.filters = [new BlurFilter()];
      s.filters = null;
      trace("after null", s.filters.length);
      s.filters = [new GlowFilter()];
      trace("blur and string", failure(function():void { s.filters = [new BlurFilter(), "x"]; }));
      trace("kept", s.filters.length, s.filters[0] is GlowFilter);
      trace("base class", failure(function():void { s.filters = [new BitmapFilter()]; }));
      trace("shader filter without shader", failure(function():void { s.filters = [new ShaderFilter(null)]; }));
      trace("kept", s.filters.length, s.filters[0] is GlowFilter);
      var throwing:Object = {valueOf: function():Number { throw new Error("boom"); }};
      trace("throwing valueOf", failure(function():void { s.filters = [new ColorMatrixFilter([throwing])]; }),
            s.filters.length, s.filters[0] is GlowFilter);
      var sparse:Array = [];
      sparse[0] = new BlurFilter();
      sparse[5] = new GlowFilter();
      s.filters = sparse;
      trace("sparse", s.filters.length, s.filters[0] is BlurFilter, s.filters[1] is GlowFilter);
      var far:Array = [];
      far[4294967294] = new BlurFilter(7);
      s.filters = far;
      trace("far", s.filters.length, s.filters[0].blurX);
    }

    private function blendModes():void {
      trace("blend", s.blendMode);
      trace("ADD", failure(function():void { s.blendMode = "ADD"; }), s.blendMode);
      s.blendMode = "add";
      trace("add", s.blendMode);
      s.blendMode = "shader";
      trace("shader", s.blendMode);
      trace("null", failure(function():void { s.blendMode = null; }), s.blendMode);
      s.blendMode = BlendMode.HARDLIGHT;
      trace("hardlight", s.blendMode);
      trace("null shader", failure(function():void { s.blendShader = null; }));
      trace("shader without data", failure(function():void { s.blendShader = {}; }), s.blendMode);
    }

    private function constants():void {
      trace("constants", Context3DClearMask.ALL, Context3DClearMask.COLOR | Context3DClearMask.DEPTH,
            StageQuality.HIGH_16X16_LINEAR, PixelSnapping.AUTO, Context3DTextureFormat.BGRA_PACKED);
    }
  }
}
