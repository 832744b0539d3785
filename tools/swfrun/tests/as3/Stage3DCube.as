package {
  import flash.display.BitmapData;
  import flash.display.Sprite;
  import flash.display.Stage3D;
  import flash.display3D.Context3D;
  import flash.display3D.IndexBuffer3D;
  import flash.display3D.Program3D;
  import flash.display3D.VertexBuffer3D;
  import flash.display3D.textures.Texture;
  import flash.events.Event;
  import flash.geom.Matrix3D;
  import flash.geom.Rectangle;
  import flash.geom.Vector3D;

  // A textured cube drawn with depth testing by a Stage3D context, under a
  // red square of the display list; the layer sits 8 pixels into the stage.
  [SWF(width="96", height="96", backgroundColor="#202020")]
  public class Stage3DCube extends Sprite {
    public function Stage3DCube() {
      graphics.beginFill(0xFF0000);
      graphics.drawRect(0, 0, 24, 24);
      graphics.endFill();
      const s:Stage3D = stage.stage3Ds[0];
      s.x = 8;
      s.y = 8;
      s.addEventListener("context3DCreate", draw);
      s.requestContext3D();
    }

    // Four quadrants of four colours.
    private static function texture():BitmapData {
      const b:BitmapData = new BitmapData(8, 8, false, 0xFFFFFF);
      b.fillRect(new Rectangle(0, 0, 4, 4), 0xFF2060E0);
      b.fillRect(new Rectangle(4, 4, 4, 4), 0xFF20C040);
      b.fillRect(new Rectangle(4, 0, 4, 4), 0xFFF0C020);
      return b;
    }

    // Each face: four corners (x, y, z, u, v), two triangles.
    private static function faces(vertices:Vector.<Number>, indices:Vector.<uint>):void {
      const corners:Array = [
        [[-1, -1, 1], [1, -1, 1], [1, 1, 1], [-1, 1, 1]],
        [[1, -1, -1], [-1, -1, -1], [-1, 1, -1], [1, 1, -1]],
        [[-1, -1, -1], [-1, -1, 1], [-1, 1, 1], [-1, 1, -1]],
        [[1, -1, 1], [1, -1, -1], [1, 1, -1], [1, 1, 1]],
        [[-1, 1, 1], [1, 1, 1], [1, 1, -1], [-1, 1, -1]],
        [[-1, -1, -1], [1, -1, -1], [1, -1, 1], [-1, -1, 1]]];
      const uv:Array = [[0, 1], [1, 1], [1, 0], [0, 0]];
      for (var f:int = 0; f < 6; f++) {
        for (var k:int = 0; k < 4; k++) {
          vertices.push(corners[f][k][0], corners[f][k][1], corners[f][k][2], uv[k][0], uv[k][1]);
        }
        const first:uint = f * 4;
        indices.push(first, first + 1, first + 2, first, first + 2, first + 3);
      }
    }

    private function draw(e:Event):void {
      const c:Context3D = Stage3D(e.target).context3D;
      c.configureBackBuffer(80, 80, 0, true);
      const vertices:Vector.<Number> = new Vector.<Number>();
      const indices:Vector.<uint> = new Vector.<uint>();
      faces(vertices, indices);
      const vb:VertexBuffer3D = c.createVertexBuffer(24, 5);
      vb.uploadFromVector(vertices, 0, 24);
      const ib:IndexBuffer3D = c.createIndexBuffer(36);
      ib.uploadFromVector(indices, 0, 36);
      const t:Texture = c.createTexture(8, 8, "bgra", false);
      t.uploadFromBitmapData(texture());

      const vertex:* = Agal.op(Agal.program(false), Agal.M44, Agal.OUTPUT, 0, Agal.ATTRIBUTE, 0, Agal.CONSTANT, 0);
      Agal.op(vertex, Agal.MOV, Agal.VARYING, 0, Agal.ATTRIBUTE, 1);
      const fragment:* = Agal.tex(Agal.program(true), Agal.TEMPORARY, 0, 0, 0);
      Agal.op(fragment, Agal.MOV, Agal.OUTPUT, 0, Agal.TEMPORARY, 0);
      const p:Program3D = c.createProgram();
      p.upload(vertex, fragment);

      // Model, view and a perspective projection with depth from 0 to 1.
      const m:Matrix3D = new Matrix3D();
      m.appendRotation(35, Vector3D.Y_AXIS);
      m.appendRotation(25, Vector3D.X_AXIS);
      m.appendTranslation(0, 0, 4);
      const near:Number = 1, far:Number = 10, focal:Number = 2;
      const q:Number = far / (far - near);
      m.append(new Matrix3D(Vector.<Number>([focal, 0, 0, 0, 0, focal, 0, 0, 0, 0, q, 1, 0, 0, -q * near, 0])));

      c.clear(0.1, 0.2, 0.3, 1);
      c.setDepthTest(true, "less");
      c.setCulling("none");
      c.setProgram(p);
      c.setProgramConstantsFromMatrix("vertex", 0, m, true);
      c.setVertexBufferAt(0, vb, 0, "float3");
      c.setVertexBufferAt(1, vb, 3, "float2");
      c.setTextureAt(0, t);
      c.setSamplerStateAt(0, "clamp", "nearest", "mipnone");
      c.drawTriangles(ib);
      c.present();
    }
  }
}
