package {
  import flash.display.BitmapData;
  import flash.display.Sprite;
  import flash.display.Stage3D;
  import flash.display3D.Context3D;
  import flash.display3D.IndexBuffer3D;
  import flash.display3D.Program3D;
  import flash.display3D.VertexBuffer3D;
  import flash.display3D.textures.CubeTexture;
  import flash.display3D.textures.RectangleTexture;
  import flash.display3D.textures.Texture;
  import flash.events.Event;
  import flash.utils.ByteArray;
  import flash.utils.Endian;
  import flash.utils.getQualifiedClassName;

  // Buffers, programs and textures against the test context's log: what
  // each upload sends, its checks, and the cases the context refuses.
  public class Stage3DResources extends Sprite {
    private var c:Context3D;

    public function Stage3DResources() {
      const s:Stage3D = stage.stage3Ds[0];
      s.addEventListener("context3DCreate", created);
      s.requestContext3D();
    }

    private function attempt(name:String, call:Function):void {
      try {
        call();
        trace(name, "passed");
      } catch (e:Error) {
        trace(name, getQualifiedClassName(e), e.errorID, e.message);
      }
    }

    private static function bytes(values:Array):ByteArray {
      const b:ByteArray = new ByteArray();
      for each (var v:int in values) b.writeByte(v);
      return b;
    }

    private static function zeros(n:int):ByteArray {
      const b:ByteArray = new ByteArray();
      b.length = n;
      return b;
    }

    private function created(e:Event):void {
      c = Stage3D(e.target).context3D;
      c.configureBackBuffer(32, 32, 0, false);
      indices();
      vertices();
      programs();
      textures();
      compressed();
    }

    private function indices():void {
      const ib:IndexBuffer3D = c.createIndexBuffer(6);
      attempt("4 elements, count 6", function():void { ib.uploadFromVector(Vector.<uint>([0, 1, 2, 70000]), 0, 6); });
      trace("draw all");
      c.drawTriangles(ib);
      attempt("5 bytes for 3", function():void { ib.uploadFromByteArray(bytes([1, 0, 2, 0, 3]), 0, 0, 3); });
      attempt("offset 6 of 5 bytes", function():void { ib.uploadFromByteArray(bytes([1, 0, 2, 0, 3]), 6, 0, 1); });
      const six:ByteArray = bytes([1, 0, 2, 0, 3, 1]);
      six.endian = Endian.BIG_ENDIAN;
      six.position = 4;
      attempt("6 bytes for 3", function():void { ib.uploadFromByteArray(six, 0, 0, 3); });
      trace("draw all, the count unchanged");
      c.drawTriangles(ib);
      attempt("null vector", function():void { ib.uploadFromVector(null, 0, 1); });
      attempt("null bytes", function():void { ib.uploadFromByteArray(null, 0, 0, 1); });
      attempt("past the buffer", function():void { ib.uploadFromVector(Vector.<uint>([1, 2, 3]), 5, 3); });
      trace("draw past the buffer");
      c.drawTriangles(ib, 3, 2);
      attempt("new IndexBuffer3D", function():void { new IndexBuffer3D(); });
    }

    private function vertices():void {
      const vb:VertexBuffer3D = c.createVertexBuffer(2, 3);
      attempt("2 vertices of 3 from 8", function():void {
        vb.uploadFromVector(Vector.<Number>([1, 2, 3, 4, 5, 6, 7, 8]), 0, 2);
      });
      attempt("23 bytes for 2 vertices", function():void { vb.uploadFromByteArray(zeros(23), 0, 0, 2); });
      const floats:ByteArray = new ByteArray();
      floats.endian = Endian.LITTLE_ENDIAN;
      for (var i:int = 0; i < 6; i++) floats.writeFloat(i + 0.5);
      attempt("24 bytes for 2 vertices", function():void { vb.uploadFromByteArray(floats, 0, 0, 2); });
      attempt("null vector", function():void { vb.uploadFromVector(null, 0, 1); });
      attempt("null bytes", function():void { vb.uploadFromByteArray(null, 0, 0, 1); });
      attempt("a vertex past the buffer", function():void { vb.uploadFromVector(Vector.<Number>([1, 2, 3]), 2, 1); });
    }

    private function programs():void {
      const vertex:ByteArray = Agal.op(Agal.program(false), Agal.MOV, Agal.OUTPUT, 0, Agal.ATTRIBUTE, 0);
      const fragment:ByteArray = Agal.op(Agal.program(true), Agal.MOV, Agal.OUTPUT, 0, Agal.CONSTANT, 0);
      const p:Program3D = c.createProgram();
      attempt("null fragment program", function():void { p.upload(vertex, null); });
      attempt("null vertex program", function():void { p.upload(null, fragment); });
      vertex.position = 5;
      attempt("upload", function():void { p.upload(vertex, fragment); });
      trace("arrays kept", vertex.position, vertex.length, fragment.position);
      c.setProgram(p);
      const bad:ByteArray = Agal.program(true);
      bad.writeUnsignedInt(43);
      bad.length = 7 + 24;
      attempt("opcode 43", function():void { p.upload(vertex, bad); });
      trace("the old program stays");
      c.setProgram(p);
      attempt("an empty vertex program", function():void { p.upload(new ByteArray(), fragment); });
    }

    private function textures():void {
      const t:Texture = c.createTexture(32, 32, "bgra", false);
      attempt("64 x 64 into 32 x 32", function():void { t.uploadFromBitmapData(new BitmapData(64, 64, true, 0xFF336699)); });
      attempt("16 x 8", function():void { t.uploadFromBitmapData(new BitmapData(16, 8, false, 0)); });
      attempt("miplevel 1", function():void { t.uploadFromBitmapData(new BitmapData(16, 8), 1); });
      attempt("null source", function():void { t.uploadFromBitmapData(null); });
      attempt("4096 bytes", function():void { t.uploadFromByteArray(zeros(4100), 4); });
      attempt("100 bytes", function():void { t.uploadFromByteArray(zeros(100), 0); });
      attempt("bytes at miplevel 1", function():void { t.uploadFromByteArray(zeros(100), 0, 1); });
      attempt("null bytes", function():void { t.uploadFromByteArray(null, 0); });
      const half:Texture = c.createTexture(4, 4, "rgbaHalfFloat", false);
      attempt("half floats", function():void { half.uploadFromByteArray(zeros(64), 0); });
      const cube:CubeTexture = c.createCubeTexture(8, "bgra", false);
      attempt("side 3", function():void { cube.uploadFromBitmapData(new BitmapData(8, 8), 3); });
      attempt("side 7", function():void { cube.uploadFromBitmapData(new BitmapData(8, 8), 7); });
      attempt("cube bytes side 2", function():void { cube.uploadFromByteArray(zeros(256), 0, 2); });
      const rect:RectangleTexture = c.createRectangleTexture(4, 2, "bgra", false);
      attempt("rectangle", function():void { rect.uploadFromBitmapData(new BitmapData(4, 2)); });
      attempt("rectangle bytes", function():void { rect.uploadFromByteArray(zeros(32), 0); });
      attempt("dispose", function():void { t.dispose(); });
    }

    private function compressed():void {
      const plain:Texture = c.createTexture(4, 4, "compressed", false);
      attempt("compressed", function():void { plain.uploadCompressedTextureFromByteArray(zeros(16), 0); });
      const cube:CubeTexture = c.createCubeTexture(4, "compressedAlpha", false);
      attempt("cube compressedAlpha", function():void { cube.uploadCompressedTextureFromByteArray(zeros(16), 0, true); });
      const data:ByteArray = zeros(16);
      plain.addEventListener("textureReady", function(e:Event):void { trace("textureReady", e.target == plain); });
      plain.uploadCompressedTextureFromByteArray(data, 0, true);
      trace("async asked", data.position);
      const bgra:Texture = c.createTexture(4, 4, "bgra", false);
      trace("a bgra compressed upload");
      bgra.uploadCompressedTextureFromByteArray(zeros(16), 0);
      trace("not reached");
    }
  }
}
