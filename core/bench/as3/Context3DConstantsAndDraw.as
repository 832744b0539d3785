package {
  import flash.display.Sprite;
  import flash.display.Stage3D;
  import flash.display3D.Context3D;
  import flash.display3D.IndexBuffer3D;
  import flash.events.Event;
  import flash.geom.Matrix3D;

  // The benchmark's script: once the stage's first layer has its context,
  // run() sends 1,000 matrices of constants, each followed by a draw.
  public class Context3DConstantsAndDraw extends Sprite {
    private var context:Context3D;
    private var indices:IndexBuffer3D;
    private var matrix:Matrix3D = new Matrix3D();

    public function Context3DConstantsAndDraw() {
      const s:Stage3D = stage.stage3Ds[0];
      s.addEventListener("context3DCreate", function(e:Event):void {
        context = s.context3D;
        context.configureBackBuffer(64, 64, 0, true);
        indices = context.createIndexBuffer(3);
        indices.uploadFromVector(Vector.<uint>([0, 1, 2]), 0, 3);
      });
      s.requestContext3D();
    }

    public function run():int {
      if (!context) return -1;
      const c:Context3D = context;
      const ib:IndexBuffer3D = indices;
      const m:Matrix3D = matrix;
      for (var i:int = 0; i < 1000; i++) {
        c.setProgramConstantsFromMatrix("vertex", 0, m, true);
        c.drawTriangles(ib);
      }
      return i;
    }
  }
}
