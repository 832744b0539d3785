package flash.display {
  import __kestrune__.stub_method;
  import flash.geom.Matrix;

  // Made by the engine for each shape and sprite, never by scripts. Every
  // member edits the drawing of the display object it belongs to.
  [NativeHooks(instance_allocator="object::refuse_instantiation")]
  public final class Graphics {
    [FastCall]
    public native function beginFill(color:uint, alpha:Number = 1.0):void;
    public native function beginGradientFill(type:String, colors:Array, alphas:Array, ratios:Array,
                                             matrix:Matrix = null, spreadMethod:String = "pad",
                                             interpolationMethod:String = "rgb",
                                             focalPointRatio:Number = 0):void;
    public native function beginBitmapFill(bitmap:BitmapData, matrix:Matrix = null, repeat:Boolean = true,
                                           smooth:Boolean = false):void;
    public function beginShaderFill(shader:Object, matrix:Matrix = null):void {
      stub_method("flash.display.Graphics", "beginShaderFill");
    }
    [FastCall]
    public native function endFill():void;
    public native function lineStyle(thickness:Number = NaN, color:uint = 0, alpha:Number = 1.0,
                                     pixelHinting:Boolean = false, scaleMode:String = "normal",
                                     caps:String = null, joints:String = null, miterLimit:Number = 3):void;
    public native function lineGradientStyle(type:String, colors:Array, alphas:Array, ratios:Array,
                                             matrix:Matrix = null, spreadMethod:String = "pad",
                                             interpolationMethod:String = "rgb",
                                             focalPointRatio:Number = 0):void;
    public native function lineBitmapStyle(bitmap:BitmapData, matrix:Matrix = null, repeat:Boolean = true,
                                           smooth:Boolean = false):void;
    public function lineShaderStyle(shader:Object, matrix:Matrix = null):void {
      stub_method("flash.display.Graphics", "lineShaderStyle");
    }
    [FastCall]
    public native function clear():void;
    public native function copyFrom(sourceGraphics:Graphics):void;

    [FastCall]
    public native function moveTo(x:Number, y:Number):void;
    [FastCall]
    public native function lineTo(x:Number, y:Number):void;
    public native function curveTo(controlX:Number, controlY:Number, anchorX:Number, anchorY:Number):void;
    [API("SWF_12")]
    public native function cubicCurveTo(controlX1:Number, controlY1:Number, controlX2:Number, controlY2:Number,
                                        anchorX:Number, anchorY:Number):void;
    public native function drawRect(x:Number, y:Number, width:Number, height:Number):void;
    public native function drawRoundRect(x:Number, y:Number, width:Number, height:Number, ellipseWidth:Number,
                                         ellipseHeight:Number = NaN):void;
    public native function drawRoundRectComplex(x:Number, y:Number, width:Number, height:Number,
                                                topLeftRadius:Number, topRightRadius:Number,
                                                bottomLeftRadius:Number, bottomRightRadius:Number):void;
    public native function drawCircle(x:Number, y:Number, radius:Number):void;
    public native function drawEllipse(x:Number, y:Number, width:Number, height:Number):void;
    public native function drawPath(commands:Vector.<int>, data:Vector.<Number>, winding:String = "evenOdd"):void;
    public native function drawTriangles(vertices:Vector.<Number>, indices:Vector.<int> = null,
                                         uvtData:Vector.<Number> = null, culling:String = "none"):void;
    public native function drawGraphicsData(graphicsData:Vector.<flash.display.IGraphicsData>):void;
    public native function readGraphicsData(recurse:Boolean = true):Vector.<IGraphicsData>;
  }
}
