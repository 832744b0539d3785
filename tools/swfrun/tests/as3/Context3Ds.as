package {
  import flash.display.Sprite;
  import flash.display.Stage3D;
  import flash.display3D.Context3D;
  import flash.display3D.IndexBuffer3D;
  import flash.display3D.VertexBuffer3D;
  import flash.display3D.textures.CubeTexture;
  import flash.display3D.textures.RectangleTexture;
  import flash.display3D.textures.Texture;
  import flash.display3D.textures.TextureBase;
  import flash.events.Event;
  import flash.geom.Matrix3D;
  import flash.geom.Rectangle;
  import flash.utils.ByteArray;
  import flash.utils.Endian;
  import flash.utils.getQualifiedClassName;

  // The Context3D natives against the test context's log: defaults, the
  // checks and their errors in argument order, the stubs' cases, the
  // conversions; and last a texture the context refuses, which ends the
  // script.
  public class Context3Ds extends Sprite {
    private var c:Context3D;

    public function Context3Ds() {
      const s:Stage3D = stage.stage3Ds[0];
      s.addEventListener("context3DCreate", created);
      s.requestContext3D("auto", "standard");
    }

    private function attempt(name:String, call:Function):void {
      try {
        call();
        trace(name, "passed");
      } catch (e:Error) {
        trace(name, getQualifiedClassName(e), e.errorID, e.message);
      }
    }

    private function created(e:Event):void {
      c = Stage3D(e.target).context3D;
      trace("profile", c.profile, c.profile == "standard", "driver", c.driverInfo);
      trace("sizes", c.backBufferWidth, c.backBufferHeight, c.maxBackBufferWidth, c.maxBackBufferHeight);
      c.maxBackBufferWidth = 10;
      trace("error checking", c.enableErrorChecking, "video", Context3D.supportsVideoTexture, c.createVideoTexture());
      c.enableErrorChecking = true;
      trace("error checking", c.enableErrorChecking);
      clears();
      backBuffers();
      buffers();
      constants();
      states();
      textures();
      c.present();
      trace("a texture the context refuses");
      c.createTexture(0, 16, "bgra", false);
      trace("not reached");
    }

    private function clears():void {
      trace("clear()");
      c.clear();
      trace("clear(...)");
      c.clear(0.5, 0.25, 1, 0, 0.5, 7, 3);
    }

    private function backBuffers():void {
      attempt("back buffer 0 0 0 false", function():void { c.configureBackBuffer(0, 0, 0, false); });
      attempt("back buffer 0 0 0 true", function():void { c.configureBackBuffer(0, 0, 0, true); });
      attempt("back buffer 32 16385", function():void { c.configureBackBuffer(32, 16385, 0); });
      attempt("back buffer 64 48", function():void { c.configureBackBuffer(64, 48, 2, true, true, true); });
    }

    private function buffers():void {
      attempt("vertex buffer 65", function():void { c.createVertexBuffer(4, 65); });
      attempt("vertex buffer 0", function():void { c.createVertexBuffer(4, 0); });
      var empty:VertexBuffer3D;
      attempt("vertex buffer of no vertices", function():void { empty = c.createVertexBuffer(0, 3); });
      attempt("index buffer 0", function():void { c.createIndexBuffer(0); });
      attempt("index buffer -1", function():void { c.createIndexBuffer(-1); });
      attempt("vertex buffer past 2^32 bytes", function():void { c.createVertexBuffer(0x40000000, 64); });
      const ib:IndexBuffer3D = c.createIndexBuffer(9);
      ib.uploadFromVector(Vector.<uint>([0, 1, 2, 0, 2, 3, 0, 3, 1]), 0, 9);
      trace("draw with the defaults");
      c.drawTriangles(ib);
      trace("draw -2");
      c.drawTriangles(ib, 0, -2);
      attempt("draw null", function():void { c.drawTriangles(null); });
      const vb:VertexBuffer3D = c.createVertexBuffer(4, 3);
      attempt("unbind with a nonsense format", function():void { c.setVertexBufferAt(0, null, 0, "nonsense"); });
      attempt("null format", function():void { c.setVertexBufferAt(0, vb, 0, null); });
      attempt("float2 at 2", function():void { c.setVertexBufferAt(1, vb, 2, "float2"); });
      trace("programs");
      c.setProgram(c.createProgram());
      c.setProgram(null);
    }

    private function constants():void {
      const six:Vector.<Number> = Vector.<Number>([1, 2, 3, 4, 5, 6]);
      attempt("6 elements", function():void { c.setProgramConstantsFromVector("vertex", 0, six); });
      attempt("6 elements in 2 registers", function():void { c.setProgramConstantsFromVector("vertex", 0, six, 2); });
      attempt("6 elements in 1 register", function():void { c.setProgramConstantsFromVector("fragment", 3, six, 1); });
      attempt("null vector", function():void { c.setProgramConstantsFromVector("vertex", 0, null); });
      attempt("program type Vertex", function():void { c.setProgramConstantsFromVector("Vertex", 0, six); });
      const short:ByteArray = new ByteArray();
      short.length = 15;
      attempt("15 bytes", function():void { c.setProgramConstantsFromByteArray("vertex", 0, 1, short, 0); });
      const bytes:ByteArray = new ByteArray();
      bytes.endian = Endian.LITTLE_ENDIAN;
      for each (var f:Number in [1.5, 2, -3, 0.25]) bytes.writeFloat(f);
      bytes.endian = Endian.BIG_ENDIAN;
      bytes.position = 8;
      attempt("16 bytes", function():void { c.setProgramConstantsFromByteArray("vertex", 2, 1, bytes, 0); });
      trace("bytes kept", bytes.length, bytes.position, bytes.endian);
      attempt("-1 registers", function():void { c.setProgramConstantsFromByteArray("vertex", 0, -1, bytes, 0); });
      attempt("offset past the end", function():void { c.setProgramConstantsFromByteArray("vertex", 0, 0, bytes, 17); });
      const values:Vector.<Number> = new Vector.<Number>();
      for (var i:int = 1; i <= 16; i++) values.push(i);
      const m:Matrix3D = new Matrix3D(values);
      attempt("matrix", function():void { c.setProgramConstantsFromMatrix("vertex", 4, m); });
      attempt("matrix transposed", function():void { c.setProgramConstantsFromMatrix("vertex", 4, m, true); });
      trace("matrix kept", m.rawData.join(" "));
      attempt("null matrix", function():void { c.setProgramConstantsFromMatrix("vertex", 4, null); });
      attempt("a clone that is no matrix", function():void {
        c.setProgramConstantsFromMatrix("vertex", 4, new BadMatrix(), true);
      });
    }

    private function states():void {
      attempt("culling", function():void { c.setCulling("back"); });
      attempt("culling null", function():void { c.setCulling(null); });
      attempt("depth test", function():void { c.setDepthTest(false, "less"); });
      attempt("colour mask", function():void { c.setColorMask(true, false, true, false); });
      attempt("scissor", function():void { c.setScissorRectangle(new Rectangle(0.5, 1, 10.06, 2)); });
      attempt("no scissor", function():void { c.setScissorRectangle(null); });
      attempt("blend one null", function():void { c.setBlendFactors("one", null); });
      attempt("blend One null", function():void { c.setBlendFactors("One", null); });
      attempt("blend", function():void { c.setBlendFactors("sourceAlpha", "oneMinusSourceAlpha"); });
      attempt("stencil defaults", function():void { c.setStencilActions(); });
      attempt("stencil bogus compare", function():void { c.setStencilActions("front", "bogus"); });
      attempt("stencil reference 300", function():void { c.setStencilReferenceValue(300); });
      attempt("sampler anisotropic8x mipnone", function():void {
        c.setSamplerStateAt(0, "repeat", "anisotropic8x", "mipnone");
      });
      attempt("sampler miplinear", function():void { c.setSamplerStateAt(1, "clamp", "linear", "miplinear"); });
      attempt("sampler MIPNONE", function():void { c.setSamplerStateAt(2, "clamp", "nearest", "MIPNONE"); });
      attempt("sampler bogus mip", function():void { c.setSamplerStateAt(3, "clamp", "nearest", "bogus"); });
      attempt("sampler null mip", function():void { c.setSamplerStateAt(3, "clamp", "nearest", null); });
      attempt("sampler Repeat", function():void { c.setSamplerStateAt(3, "Repeat", "nearest", "mipnone"); });
      attempt("render to back buffer", function():void { c.setRenderToBackBuffer(); });
    }

    private function textures():void {
      var cube:CubeTexture;
      var plain:Texture;
      var rect:RectangleTexture;
      attempt("cube", function():void { cube = c.createCubeTexture(16, "bgra", true); });
      attempt("plain 565", function():void { plain = c.createTexture(16, 16, "bgrPacked565", true); });
      attempt("compressed", function():void { c.createTexture(8, 8, "compressed", false); });
      attempt("rectangle", function():void { rect = c.createRectangleTexture(8, 4, "bgra", false); });
      attempt("format nonsense", function():void { c.createTexture(8, 8, "nonsense", false); });
      attempt("format null", function():void { c.createCubeTexture(8, null, false); });
      attempt("cube surface 6", function():void { c.setRenderToTexture(cube, false, 0, 6); });
      attempt("cube surface 5", function():void { c.setRenderToTexture(cube, true, 0, 5); });
      attempt("plain surface 1", function():void { c.setRenderToTexture(plain, false, 0, 1); });
      attempt("rectangle surface 1", function():void { c.setRenderToTexture(rect, false, 0, 1); });
      attempt("plain antiAlias 4 output 1", function():void { c.setRenderToTexture(plain, false, 4, 0, 1); });
      attempt("render to null", function():void { c.setRenderToTexture(null); });
      attempt("render to a bare TextureBase", function():void { c.setRenderToTexture(new TextureBase()); });
      attempt("sample a bare TextureBase", function():void { c.setTextureAt(0, new TextureBase()); });
      attempt("sample the cube", function():void { c.setTextureAt(1, cube); });
      attempt("sample the plain texture", function():void { c.setTextureAt(2, plain); });
      attempt("sample nothing", function():void { c.setTextureAt(2, null); });
      attempt("new Texture", function():void { new Texture(); });
    }
  }
}
