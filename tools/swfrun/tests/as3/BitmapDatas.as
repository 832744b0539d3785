package {
  import flash.display.Bitmap;
  import flash.display.BitmapData;
  import flash.display.MovieClip;
  import flash.filters.BlurFilter;
  import flash.filters.ShaderFilter;
  import flash.geom.ColorTransform;
  import flash.geom.Matrix;
  import flash.geom.Point;
  import flash.geom.Rectangle;
  import flash.utils.ByteArray;
  import flash.utils.getQualifiedClassName;

  // BitmapData from script: construction, pixels, bytes and vectors, the
  // operations' check orders and clipping, drawing and filters; and classes
  // bound to the timeline's image (PicData) and to binary data
  // (BinaryBoundData).
  public class BitmapDatas extends MovieClip {
    public function BitmapDatas() {
      construction();
      rectanglesAndBytes();
      operations();
      drawing();
      bound();
      // Last: a source draw cannot take ends the script past any catch.
      trace("before the unexpected source");
      try {
        new BitmapData(1, 1).draw(new PlainDrawable());
        trace("drawn");
      } catch (e:*) {
        trace("caught", e);
      }
      trace("not reached");
    }

    private static function hex(n:uint):String {
      return "0x" + n.toString(16).toUpperCase();
    }

    private static function attempt(label:String, run:Function):void {
      try {
        var result:* = run();
        trace(label, "->", result);
      } catch (e:Error) {
        trace(label, "->", getQualifiedClassName(e), e.message);
      }
    }

    private function construction():void {
      attempt("width 0", function():* { return new BitmapData(0, 10); });
      attempt("width -1", function():* { return new BitmapData(-1, 10); });
      trace("opaque 0x00FF0000:", hex(new BitmapData(1, 1, false, 0x00FF0000).getPixel32(0, 0)));
      trace("transparent 0x00FF0000:", hex(new BitmapData(1, 1, true, 0x00FF0000).getPixel32(0, 0)));
      var plain:BitmapData = new BitmapData(2, 3);
      trace("default:", plain.width, plain.height, plain.transparent, hex(plain.getPixel32(1, 2)), plain.rect);
      trace("outside:", hex(plain.getPixel32(2, 0)), hex(plain.getPixel(-1, 0)));
      var opaque:BitmapData = new BitmapData(2, 1, false, 0);
      opaque.setPixel32(0, 0, 0x12345678);
      opaque.setPixel(1, 0, 0xABCDEF);
      trace("opaque keeps alpha 255:", hex(opaque.getPixel32(0, 0)), hex(opaque.getPixel32(1, 0)),
            hex(opaque.getPixel(0, 0)));
      var half:BitmapData = new BitmapData(1, 1, true, 0);
      half.setPixel32(0, 0, 0x80FF0000);
      trace("half alpha:", hex(half.getPixel32(0, 0)));
      var copy:BitmapData = opaque.clone();
      opaque.setPixel32(0, 0, 0);
      trace("clone is apart:", copy.width, copy.transparent, hex(copy.getPixel32(0, 0)), hex(opaque.getPixel32(0, 0)));

      plain.dispose();
      attempt("disposed width", function():* { return plain.width; });
      trace("disposed rect:", plain.rect, "clone:", plain.clone());
      attempt("disposed setPixel", function():* { plain.setPixel(0, 0, 1); return "nothing"; });
      attempt("disposed setPixel32", function():* { plain.setPixel32(0, 0, 1); return "nothing"; });
      attempt("disposed getPixels", function():* { return plain.getPixels(null); });
      plain.dispose();
      trace("disposed twice");
    }

    private function rectanglesAndBytes():void {
      var row:BitmapData = new BitmapData(4, 1, false, 0);
      for (var i:int = 0; i < 4; i++) row.setPixel(i, 0, (i + 1) * 0x10);
      var rounded:ByteArray = row.getPixels(new Rectangle(0.5, 0, 1.5, 1));
      trace("(0.5, 0, 1.5, 1):", rounded.length, rounded[3], rounded[7]);
      var back:ByteArray = row.getPixels(new Rectangle(2, 0, -2, 1));
      trace("(2, 0, -2, 1):", back.length, back[3], back[7]);
      var two:ByteArray = new BitmapData(2, 1).getPixels(new Rectangle(0, 0, 2, 1));
      trace("2 x 1 bytes:", two.length, "position", two.position);
      two.position = 0;
      trace("first pixel:", hex(two.readUnsignedInt()));
      var into:ByteArray = new ByteArray();
      into.writeByte(7);
      row.copyPixelsToByteArray(new Rectangle(3, 0, 1, 1), into);
      into.position = 1;
      trace("copyPixelsToByteArray:", into.length, hex(into.readUnsignedInt()));
      attempt("copyPixelsToByteArray null data", function():* { row.copyPixelsToByteArray(row.rect, null); });

      var target:BitmapData = new BitmapData(2, 1, false, 0);
      var six:ByteArray = new ByteArray();
      six.writeUnsignedInt(0xFF112233);
      six.writeShort(0x4455);
      six.position = 0;
      attempt("6 bytes", function():* { target.setPixels(target.rect, six); });
      trace("after 6 bytes:", hex(target.getPixel32(0, 0)), hex(target.getPixel32(1, 0)), "position", six.position);
      var little:ByteArray = new ByteArray();
      little.endian = "littleEndian";
      little.writeUnsignedInt(0xFF102030);
      little.position = 0;
      target.setPixels(new Rectangle(1, 0, 1, 1), little);
      trace("little-endian bytes:", hex(target.getPixel32(1, 0)));
      attempt("setPixels null rect", function():* { target.setPixels(null, null); });
      attempt("setPixels null bytes", function():* { target.setPixels(target.rect, null); });

      var grid:BitmapData = new BitmapData(4, 2, false, 0);
      var two_colours:Vector.<uint> = new Vector.<uint>();
      two_colours.push(0xFFFF0000, 0x8000FF00);
      grid.setVector(new Rectangle(2, 0, 5, 1), two_colours);
      trace("setVector past the edge:", hex(grid.getPixel32(2, 0)), hex(grid.getPixel32(3, 0)),
            hex(grid.getPixel32(1, 0)));
      attempt("setVector too few", function():* { grid.setVector(new Rectangle(0, 0, 4, 1), two_colours); });
      attempt("setVector null vector", function():* { grid.setVector(grid.rect, null); });
      var read:Vector.<uint> = grid.getVector(new Rectangle(1, 0, 3, 1));
      trace("getVector:", read.length, hex(read[0]), hex(read[1]), hex(read[2]));

      var flat:BitmapData = new BitmapData(2, 1, true, 0xFF102030);
      var counts:Vector.<Vector.<Number>> = flat.histogram();
      trace("histogram:", counts.length, counts[0][0x10], counts[1][0x20], counts[2][0x30], counts[3][0xFF],
            counts[0][0]);
    }

    private function operations():void {
      var line:BitmapData = new BitmapData(20, 1, false, 0);
      line.fillRect(new Rectangle(10, 0, -10, 1), 0xFFFF0000);
      line.fillRect(new Rectangle(30, 0, 5, 1), 0xFF00FF00);
      trace("fillRect width -10 at 10:", hex(line.getPixel(0, 0)), hex(line.getPixel(9, 0)),
            hex(line.getPixel(10, 0)), hex(line.getPixel(19, 0)));
      attempt("fillRect null", function():* { line.fillRect(null, 0); });

      var columns:BitmapData = new BitmapData(10, 10, false, 0);
      for (var x:int = 0; x < 10; x++) columns.fillRect(new Rectangle(x, 0, 1, 10), x + 1);
      var landed:BitmapData = new BitmapData(10, 10, false, 0);
      landed.copyPixels(columns, new Rectangle(-5, 0, 10, 10), new Point(0, 0));
      trace("copyPixels (-5, 0, 10, 10):", hex(landed.getPixel(4, 0)), hex(landed.getPixel(5, 0)),
            hex(landed.getPixel(9, 9)));
      var red:BitmapData = new BitmapData(1, 1, false, 0xFF0000);
      var dotted:BitmapData = new BitmapData(4, 1, false, 0);
      dotted.copyPixels(red, red.rect, new Point(2.9, 0));
      trace("destPoint x 2.9:", hex(dotted.getPixel(2, 0)), hex(dotted.getPixel(3, 0)));
      attempt("copyPixels null point", function():* { dotted.copyPixels(red, red.rect, null); });

      var palette:Array = [];
      for (var i:int = 0; i < 256; i++) palette.push((255 - i) << 16);
      var mapped:BitmapData = new BitmapData(1, 1, false, 0x102030);
      mapped.paletteMap(mapped, mapped.rect, new Point(0, 0), palette);
      trace("paletteMap inverting red:", hex(mapped.getPixel32(0, 0)));

      var pair:BitmapData = new BitmapData(2, 1, false, 0);
      pair.setPixel(1, 0, 0xFFFFFF);
      trace("threshold ==:", pair.threshold(pair, pair.rect, new Point(0, 0), "==", 0xFF000000, 0xFF00FF00),
            hex(pair.getPixel32(0, 0)), hex(pair.getPixel32(1, 0)));
      attempt("threshold =<", function():* { return pair.threshold(pair, pair.rect, new Point(0, 0), "=<", 0); });
      attempt("threshold null operation", function():* { return pair.threshold(pair, pair.rect, new Point(0, 0), null, 0); });

      var blank:BitmapData = new BitmapData(2, 1, false, 0);
      attempt("pixelDissolve -1", function():* { return blank.pixelDissolve(red, red.rect, new Point(0, 0), 0, -1); });
      var dissolved:* = blank.pixelDissolve(new BitmapData(2, 1, false, 0xFF0000), blank.rect, new Point(0, 0), 0, 2);
      trace("pixelDissolve all:", dissolved is int, hex(blank.getPixel(0, 0)), hex(blank.getPixel(1, 0)));

      var spot:BitmapData = new BitmapData(10, 10, true, 0);
      spot.setPixel32(5, 5, 0xFF000000);
      trace("hitTest rectangle:", spot.hitTest(new Point(2, 2), 1, new Rectangle(7, 7, 1, 1)),
            spot.hitTest(new Point(0, 0), 1, new Rectangle(7, 7, 1, 1)));
      trace("hitTest point:", spot.hitTest(new Point(0, 0), 1, new Point(5, 5)),
            spot.hitTest(new Point(0, 0), 1, new Point(4, 5)));
      trace("hitTest bitmap:", spot.hitTest(new Point(0, 0), 1, new BitmapData(1, 1, true, 0xFF000000), new Point(5, 5)),
            spot.hitTest(new Point(0, 0), 1, new BitmapData(1, 1, true, 0xFF000000), new Point(6, 5)));
      trace("hitTest Bitmap:", spot.hitTest(new Point(0, 0), 1, new Bitmap(new BitmapData(1, 1, true, 0xFF000000)),
                                            new Point(5, 5)));
      attempt("hitTest null", function():* { return spot.hitTest(new Point(0, 0), 1, null); });

      var ten:BitmapData = new BitmapData(10, 10, false, 0);
      trace("compare:", ten.compare(new BitmapData(10, 11, false, 0)), ten.compare(new BitmapData(11, 10, false, 0)),
            ten.compare(new BitmapData(10, 10, false, 0)), ten.compare(new BitmapData(10, 10, false, 1)) is BitmapData);
      attempt("compare null", function():* { return ten.compare(null); });

      var noisy:BitmapData = new BitmapData(2, 1, false, 0);
      noisy.noise(1, 300, 10, 7, false);
      trace("noise 300 and 10:", hex(noisy.getPixel32(0, 0)), hex(noisy.getPixel32(1, 0)));

      var white:BitmapData = new BitmapData(2, 1, false, 0xFFFFFF);
      white.colorTransform(new Rectangle(1, 0, 1, 1), new ColorTransform(0, 1, 1, 1));
      trace("colorTransform:", hex(white.getPixel(0, 0)), hex(white.getPixel(1, 0)),
            white.getColorBoundsRect(0xFFFFFFFF, 0xFF00FFFF));
      attempt("colorTransform null", function():* { white.colorTransform(white.rect, null); });

      var strip:BitmapData = new BitmapData(3, 1, false, 0);
      strip.floodFill(0, 0, 0xFF0000FF);
      trace("floodFill:", hex(strip.getPixel(2, 0)));
      strip.setPixel(0, 0, 1);
      strip.setPixel(1, 0, 2);
      strip.setPixel(2, 0, 3);
      strip.scroll(1, 0);
      trace("scroll:", strip.getPixel(0, 0), strip.getPixel(1, 0), strip.getPixel(2, 0));

      var channel:BitmapData = new BitmapData(1, 1, false, 0);
      channel.copyChannel(new BitmapData(1, 1, false, 0x102030), channel.rect, new Point(0, 0), 1, 4);
      trace("copyChannel red to blue:", hex(channel.getPixel32(0, 0)));
      var merged:BitmapData = new BitmapData(1, 1, false, 0);
      merged.merge(new BitmapData(1, 1, false, 0xFFFFFF), merged.rect, new Point(0, 0), 256, 0, 0, 256);
      trace("merge:", hex(merged.getPixel32(0, 0)));

      var cloud:BitmapData = new BitmapData(4, 4, false, 0);
      var cloud2:BitmapData = new BitmapData(4, 4, false, 0);
      cloud.perlinNoise(8, 8, 4294967295, 3, false, true, 7, false, [new Point(1, 1), 5]);
      cloud2.perlinNoise(8, 8, 4294967295, 3, false, true, 7, false, [new Point(1, 1), null]);
      trace("perlinNoise of many octaves:", cloud.compare(cloud2), cloud.compare(new BitmapData(4, 4, false, 0)) is BitmapData);
    }

    private function drawing():void {
      var red:BitmapData = new BitmapData(2, 1, false, 0xFF0000);
      var wide:BitmapData = new BitmapData(20, 1, false, 0);
      var shift:Matrix = new Matrix();
      shift.translate(10.5, 0);
      wide.draw(red, shift);
      trace("draw by 10.5:", hex(wide.getPixel(9, 0)), hex(wide.getPixel(10, 0)), hex(wide.getPixel(11, 0)),
            hex(wide.getPixel(12, 0)));
      attempt("draw Normal", function():* { wide.draw(red, null, null, "Normal"); });
      var gone:BitmapData = new BitmapData(1, 1);
      gone.dispose();
      attempt("draw null into disposed", function():* { gone.draw(null); });
      attempt("draw into disposed", function():* { gone.draw(red); });
      attempt("drawWithQuality into disposed", function():* { gone.drawWithQuality(red); });
      var best:BitmapData = new BitmapData(2, 1, false, 0);
      attempt("drawWithQuality BEST", function():* {
        best.drawWithQuality(red, null, null, null, null, false, "BEST");
        return hex(best.getPixel(1, 0));
      });
      attempt("drawWithQuality ultra", function():* { best.drawWithQuality(red, null, null, null, null, false, "ultra"); });

      var blur:BlurFilter = new BlurFilter(4, 4, 1);
      trace("generateFilterRect:", best.generateFilterRect(new Rectangle(0, 0, 100, 100), blur));
      attempt("applyFilter null filter", function():* { best.applyFilter(red, red.rect, new Point(0, 0), null); });
      attempt("applyFilter null point", function():* { best.applyFilter(red, red.rect, null, blur); });
      attempt("applyFilter from disposed", function():* { best.applyFilter(gone, gone.rect, new Point(0, 0), blur); return "nothing"; });
      trace("encode:", best.encode(best.rect, {}));
      var shaded:ShaderFilter = new ShaderFilter();
      trace("generateFilterRect of a shader:", best.generateFilterRect(new Rectangle(0, 0, 1, 1), shaded));
      attempt("applyFilter of a shader", function():* {
        best.applyFilter(red, new Rectangle(0, 0, 1, 1), new Point(0, 0), shaded);
        return "ran";
      });
    }

    private function bound():void {
      var pic:PicData = new PicData(1, 1);
      trace("bound image:", pic.width, pic.height, pic.transparent, hex(pic.getPixel32(0, 0)), hex(pic.getPixel32(1, 2)));
      var other:BinaryBoundData = new BinaryBoundData(2, 5);
      trace("bound to binary data:", other.width, other.height);
    }
  }
}
