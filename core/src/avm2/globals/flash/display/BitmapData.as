package flash.display {
  import __kestrune__.stub_method;
  import flash.filters.BitmapFilter;
  import flash.filters.ShaderFilter;
  import flash.geom.ColorTransform;
  import flash.geom.Matrix;
  import flash.geom.Point;
  import flash.geom.Rectangle;
  import flash.utils.ByteArray;

  // A rectangle of 32-bit pixels. The allocator gives every instance an
  // empty, disposed store; init replaces it with the bound symbol's image or
  // a new filled one.
  [NativeHooks(instance_allocator="flash::display::bitmap_data::bitmap_data_allocator")]
  public class BitmapData implements IBitmapDrawable {
    public function BitmapData(width:int, height:int, transparent:Boolean = true, fillColor:uint = 0xFFFFFFFF) {
      init(width, height, transparent, fillColor);
    }

    private native function init(width:int, height:int, transparent:Boolean, fillColor:uint):void;

    public native function get width():int;
    public native function get height():int;
    public native function get transparent():Boolean;
    public native function get rect():flash.geom.Rectangle;

    public native function dispose():void;
    public native function clone():flash.display.BitmapData;
    public native function lock():void;
    public native function unlock(changeRect:flash.geom.Rectangle = null):void;

    public native function getPixel(x:int, y:int):uint;
    public native function getPixel32(x:int, y:int):uint;
    public native function setPixel(x:int, y:int, color:uint):void;
    public native function setPixel32(x:int, y:int, color:uint):void;
    public native function getPixels(rect:flash.geom.Rectangle):flash.utils.ByteArray;
    public native function copyPixelsToByteArray(rect:flash.geom.Rectangle, data:flash.utils.ByteArray):void;
    public native function setPixels(rect:flash.geom.Rectangle, inputByteArray:flash.utils.ByteArray):void;
    public native function getVector(rect:flash.geom.Rectangle):Vector.<uint>;
    public native function setVector(rect:flash.geom.Rectangle, inputVector:Vector.<uint>):void;

    // Counts of each channel's values over the rectangle (the whole bitmap
    // without one): red, green, blue and alpha, 256 counts each.
    public function histogram(hRect:flash.geom.Rectangle = null):Vector.<Vector.<Number>> {
      var bytes:flash.utils.ByteArray = getPixels(hRect == null ? this.rect : hRect);
      var alpha:Vector.<Number> = new Vector.<Number>(256);
      var red:Vector.<Number> = new Vector.<Number>(256);
      var green:Vector.<Number> = new Vector.<Number>(256);
      var blue:Vector.<Number> = new Vector.<Number>(256);
      for (var i:uint = 0; i + 3 < bytes.length; i += 4) {
        alpha[bytes[i]]++;
        red[bytes[i + 1]]++;
        green[bytes[i + 2]]++;
        blue[bytes[i + 3]]++;
      }
      var counts:Vector.<Vector.<Number>> = new Vector.<Vector.<Number>>();
      counts.push(red, green, blue, alpha);
      return counts;
    }

    public native function fillRect(rect:flash.geom.Rectangle, color:uint):void;
    public native function floodFill(x:int, y:int, color:uint):void;
    public native function scroll(x:int, y:int):void;
    public native function noise(randomSeed:int, low:uint = 0, high:uint = 255, channelOptions:uint = 7,
                                 grayScale:Boolean = false):void;
    public native function perlinNoise(baseX:Number, baseY:Number, numOctaves:uint, randomSeed:int,
                                       stitch:Boolean, fractalNoise:Boolean, channelOptions:uint = 7,
                                       grayScale:Boolean = false, offsets:Array = null):void;
    public native function colorTransform(rect:flash.geom.Rectangle, colorTransform:flash.geom.ColorTransform):void;
    public native function getColorBoundsRect(mask:uint, color:uint, findColor:Boolean = true):flash.geom.Rectangle;
    public native function copyPixels(sourceBitmapData:flash.display.BitmapData, sourceRect:flash.geom.Rectangle, destPoint:flash.geom.Point,
                                      alphaBitmapData:flash.display.BitmapData = null, alphaPoint:flash.geom.Point = null,
                                      mergeAlpha:Boolean = false):void;
    public native function copyChannel(sourceBitmapData:flash.display.BitmapData, sourceRect:flash.geom.Rectangle, destPoint:flash.geom.Point,
                                       sourceChannel:uint, destChannel:uint):void;
    public native function merge(sourceBitmapData:flash.display.BitmapData, sourceRect:flash.geom.Rectangle, destPoint:flash.geom.Point,
                                 redMultiplier:uint, greenMultiplier:uint, blueMultiplier:uint,
                                 alphaMultiplier:uint):void;
    public native function paletteMap(sourceBitmapData:flash.display.BitmapData, sourceRect:flash.geom.Rectangle, destPoint:flash.geom.Point,
                                      redArray:Array = null, greenArray:Array = null, blueArray:Array = null,
                                      alphaArray:Array = null):void;
    public native function threshold(sourceBitmapData:flash.display.BitmapData, sourceRect:flash.geom.Rectangle, destPoint:flash.geom.Point,
                                     operation:String, threshold:uint, color:uint = 0, mask:uint = 0xFFFFFFFF,
                                     copySource:Boolean = false):uint;
    public native function pixelDissolve(sourceBitmapData:flash.display.BitmapData, sourceRect:flash.geom.Rectangle, destPoint:flash.geom.Point,
                                         randomSeed:int = 0, numPixels:int = 0, fillColor:uint = 0):int;
    public native function hitTest(firstPoint:flash.geom.Point, firstAlphaThreshold:uint, secondObject:Object,
                                   secondBitmapDataPoint:flash.geom.Point = null, secondAlphaThreshold:uint = 1):Boolean;
    public native function compare(otherBitmapData:flash.display.BitmapData):Object;

    public native function draw(source:flash.display.IBitmapDrawable, matrix:flash.geom.Matrix = null, colorTransform:flash.geom.ColorTransform = null,
                                blendMode:String = null, clipRect:flash.geom.Rectangle = null, smoothing:Boolean = false):void;
    public native function drawWithQuality(source:flash.display.IBitmapDrawable, matrix:flash.geom.Matrix = null,
                                           colorTransform:flash.geom.ColorTransform = null, blendMode:String = null,
                                           clipRect:flash.geom.Rectangle = null, smoothing:Boolean = false,
                                           quality:String = null):void;
    public native function applyFilter(sourceBitmapData:flash.display.BitmapData, sourceRect:flash.geom.Rectangle, destPoint:flash.geom.Point,
                                       filter:flash.filters.BitmapFilter):void;

    // The area a filter's output covers for the source rectangle: a shader
    // filter's reach is not known here, so it answers the whole bitmap.
    public function generateFilterRect(sourceRect:flash.geom.Rectangle, filter:flash.filters.BitmapFilter):flash.geom.Rectangle {
      if (filter is flash.filters.ShaderFilter) {
        return this.rect.clone();
      }
      return filterReach(sourceRect, filter);
    }

    private native function filterReach(sourceRect:flash.geom.Rectangle, filter:flash.filters.BitmapFilter):flash.geom.Rectangle;

    public function encode(rect:flash.geom.Rectangle, compressor:Object, byteArray:flash.utils.ByteArray = null):flash.utils.ByteArray {
      stub_method("flash.display.BitmapData", "encode");
      return null;
    }
  }
}
