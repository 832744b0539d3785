package flash.display3D {
  import __kestrune__.stub_getter;
  import __kestrune__.stub_method;
  import __kestrune__.stub_setter;
  import flash.display.BitmapData;
  import flash.display3D.textures.CubeTexture;
  import flash.display3D.textures.RectangleTexture;
  import flash.display3D.textures.Texture;
  import flash.display3D.textures.TextureBase;
  import flash.events.EventDispatcher;
  import flash.geom.Matrix3D;
  import flash.geom.Rectangle;
  import flash.utils.ByteArray;

  // The script's side of one Stage3D rendering context: its natives check
  // and convert their arguments and hand the context one command each. The
  // library defines its resource classes after it: they are named in full.
  [NativeHooks(instance_allocator="class_::refuse_instantiation")]
  public final class Context3D extends EventDispatcher {
    private var _enableErrorChecking:Boolean = false;

    public static function get supportsVideoTexture():Boolean { return false; }

    public native function clear(red:Number = 0, green:Number = 0, blue:Number = 0, alpha:Number = 1,
                                 depth:Number = 1, stencil:uint = 0, mask:uint = 4294967295):void;
    public native function configureBackBuffer(width:int, height:int, antiAlias:int,
                                               enableDepthAndStencil:Boolean = true,
                                               wantsBestResolution:Boolean = false,
                                               wantsBestResolutionOnBrowserZoom:Boolean = false):void;
    public native function createIndexBuffer(numIndices:int,
                                             bufferUsage:String = "staticDraw"):flash.display3D.IndexBuffer3D;
    public native function createVertexBuffer(numVertices:int, data32PerVertex:int,
                                              bufferUsage:String = "staticDraw"):flash.display3D.VertexBuffer3D;
    public native function setVertexBufferAt(index:int, buffer:flash.display3D.VertexBuffer3D, bufferOffset:int = 0,
                                             format:String = "float4"):void;
    public native function createProgram():flash.display3D.Program3D;
    public native function setProgram(program:flash.display3D.Program3D):void;
    public native function drawTriangles(indexBuffer:flash.display3D.IndexBuffer3D, firstIndex:int = 0,
                                         numTriangles:int = -1):void;
    public native function present():void;
    public native function setCulling(triangleFaceToCull:String):void;
    public native function createTexture(width:int, height:int, format:String,
                                         optimizeForRenderToTexture:Boolean,
                                         streamingLevels:int = 0):flash.display3D.textures.Texture;
    public native function createCubeTexture(size:int, format:String, optimizeForRenderToTexture:Boolean,
                                             streamingLevels:int = 0):flash.display3D.textures.CubeTexture;
    public native function createRectangleTexture(
        width:int, height:int, format:String,
        optimizeForRenderToTexture:Boolean):flash.display3D.textures.RectangleTexture;
    public native function setProgramConstantsFromMatrix(programType:String, firstRegister:int, matrix:Matrix3D,
                                                         transposedMatrix:Boolean = false):void;
    public native function setProgramConstantsFromVector(programType:String, firstRegister:int,
                                                         data:Vector.<Number>, numRegisters:int = -1):void;
    public native function setProgramConstantsFromByteArray(programType:String, firstRegister:int,
                                                            numRegisters:int, data:ByteArray,
                                                            byteArrayOffset:uint):void;
    public native function setColorMask(red:Boolean, green:Boolean, blue:Boolean, alpha:Boolean):void;
    public native function setDepthTest(depthMask:Boolean, passCompareMode:String):void;
    public native function setScissorRectangle(rectangle:Rectangle):void;
    public native function setRenderToBackBuffer():void;
    public native function setBlendFactors(sourceFactor:String, destinationFactor:String):void;
    public native function setTextureAt(sampler:int, texture:flash.display3D.textures.TextureBase):void;
    public native function get profile():String;
    public native function setStencilReferenceValue(referenceValue:uint, readMask:uint = 255,
                                                    writeMask:uint = 255):void;
    public native function setSamplerStateAt(sampler:int, wrap:String, filter:String, mipfilter:String):void;
    public native function setRenderToTexture(texture:flash.display3D.textures.TextureBase,
                                              enableDepthAndStencil:Boolean = false,
                                              antiAlias:int = 0, surfaceSelector:int = 0,
                                              colorOutputIndex:int = 0):void;
    public native function setStencilActions(triangleFace:String = "frontAndBack", compareMode:String = "always",
                                             actionOnBothPass:String = "keep", actionOnDepthFail:String = "keep",
                                             actionOnDepthPassStencilFail:String = "keep"):void;
    public native function dispose(recreate:Boolean = true):void;

    public function createVideoTexture():Object {
      stub_method("flash.display3D.Context3D", "createVideoTexture");
      return null;
    }
    public function get driverInfo():String {
      stub_getter("flash.display3D.Context3D", "driverInfo");
      return "Dummy Kestrune driver";
    }
    public function get enableErrorChecking():Boolean { return _enableErrorChecking; }
    public function set enableErrorChecking(value:Boolean):void { _enableErrorChecking = value; }
    public function get backBufferWidth():int {
      stub_getter("flash.display3D.Context3D", "backBufferWidth");
      return 2048;
    }
    public function get backBufferHeight():int {
      stub_getter("flash.display3D.Context3D", "backBufferHeight");
      return 2048;
    }
    public function get maxBackBufferWidth():int {
      stub_getter("flash.display3D.Context3D", "maxBackBufferWidth");
      return 2048;
    }
    public function set maxBackBufferWidth(value:int):void {
      stub_setter("flash.display3D.Context3D", "maxBackBufferWidth");
    }
    public function get maxBackBufferHeight():int {
      stub_getter("flash.display3D.Context3D", "maxBackBufferHeight");
      return 2048;
    }
    public function set maxBackBufferHeight(value:int):void {
      stub_setter("flash.display3D.Context3D", "maxBackBufferHeight");
    }
    public function drawToBitmapData(destination:BitmapData, srcRect:Rectangle = null,
                                     destPoint:flash.geom.Point = null):void {
      stub_method("flash.display3D.Context3D", "drawToBitmapData");
    }
  
    public function get totalGPUMemory():Number {
      stub_getter("flash.display3D.Context3D", "totalGPUMemory");
      return 0;
    }
}
}
