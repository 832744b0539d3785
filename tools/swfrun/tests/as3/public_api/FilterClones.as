package {
  import flash.display.BitmapData;
  import flash.display.BitmapDataChannel;
  import flash.display.Sprite;
  import flash.filters.*;
  import flash.geom.Point;
  import flash.utils.getQualifiedClassName;

  // Every filter's clone: a new filter of the same class with the same
  // settings, which the original does not share once changed.
  public class FilterClones extends Sprite {
    public function FilterClones() {
      var map:BitmapData = new BitmapData(2, 2);
      var filters:Array = [
        new BlurFilter(2, 3, BitmapFilterQuality.HIGH),
        new BevelFilter(5, 30, 0x112233, 0.5, 0x445566, 0.25, 7, 8, 2, BitmapFilterQuality.MEDIUM,
                        BitmapFilterType.OUTER, true),
        new ColorMatrixFilter([1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0.5, 0]),
        new ConvolutionFilter(3, 1, [1, 2, 1], 4, 1, false, false, 0xFF0000, 0.5),
        new DisplacementMapFilter(map, new Point(1, 2), BitmapDataChannel.RED, BitmapDataChannel.BLUE, 3, 4,
                                  DisplacementMapFilterMode.CLAMP, 0x00FF00, 0.75),
        new DropShadowFilter(6, 60, 0x0000FF, 0.5, 3, 4, 2, BitmapFilterQuality.LOW, true, true, true),
        new GlowFilter(0x00FF00, 0.5, 9, 10, 3, BitmapFilterQuality.HIGH, true, true),
        new GradientBevelFilter(3, 20, [0, 0xFFFFFF], [1, 1], [0, 255], 5, 6, 2, BitmapFilterQuality.MEDIUM,
                                BitmapFilterType.INNER, true),
        new GradientGlowFilter(2, 10, [0xFF0000, 0x0000FF], [0.5, 1], [10, 200], 7, 8, 3, BitmapFilterQuality.LOW,
                               BitmapFilterType.FULL, false),
        new ShaderFilter(null)
      ];
      for each (var f:BitmapFilter in filters) {
        var copy:BitmapFilter = f.clone();
        trace(getQualifiedClassName(copy), copy !== f, settings(copy) == settings(f), settings(copy));
      }
      var blur:BlurFilter = new BlurFilter(1, 1);
      var blurCopy:BlurFilter = BlurFilter(blur.clone());
      blur.blurX = 20;
      trace("a changed original leaves its clone", blurCopy.blurX);
      trace("the base class", getQualifiedClassName(new BitmapFilter().clone()));
    }

    // The filter's public settings, by name.
    private static function settings(f:BitmapFilter):String {
      var names:Array = ["alpha", "alphas", "angle", "bias", "blurX", "blurY", "clamp", "color", "colors",
                         "componentX", "componentY", "distance", "divisor", "highlightAlpha", "highlightColor",
                         "hideObject", "inner", "knockout", "matrix", "matrixX", "matrixY", "mode", "preserveAlpha",
                         "quality", "ratios", "scaleX", "scaleY", "shadowAlpha", "shadowColor", "strength", "type",
                         "bottomExtension", "mapPoint"];
      var out:Array = [];
      for each (var n:String in names) {
        if (n in f) out.push(n + "=" + f[n]);
      }
      return out.join(" ");
    }
  }
}
