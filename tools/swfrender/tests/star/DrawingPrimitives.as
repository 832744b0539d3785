package {
  import flash.display.CapsStyle;
  import flash.display.GradientType;
  import flash.display.Graphics;
  import flash.display.InterpolationMethod;
  import flash.display.JointStyle;
  import flash.display.SpreadMethod;
  import flash.display.Sprite;
  import flash.geom.Matrix;

  // Every primitive of the drawing API on one small stage: rectangles,
  // rounded rectangles, circle, ellipse, curves, both windings, gradient
  // fills, each cap and each joint, triangles.
  [SWF(width="240", height="160", backgroundColor="#ffffff")]
  public class DrawingPrimitives extends Sprite {
    public function DrawingPrimitives() {
      var g:Graphics = graphics;
      g.lineStyle(1, 0x000000);
      g.beginFill(0xFF0000);
      g.drawRect(5, 5, 30, 20);
      g.beginFill(0x00AA00, 0.5);
      g.drawRoundRect(40, 5, 40, 20, 12);
      g.beginFill(0x0000FF);
      g.drawCircle(100, 15, 10);
      g.beginFill(0xFF00FF);
      g.drawEllipse(115, 5, 40, 20);
      g.beginFill(0x00FFFF);
      g.drawRoundRectComplex(160, 5, 40, 20, 0, 10, 4, 8);
      g.endFill();

      g.moveTo(5, 40);
      g.curveTo(25, 70, 45, 40);
      g.cubicCurveTo(55, 20, 65, 70, 75, 40);

      var star:Vector.<Number> = new Vector.<Number>();
      for (var k:int = 0; k <= 5; k++) {
        var angle:Number = (-90 + 144 * k) * Math.PI / 180;
        star.push(100 + 18 * Math.cos(angle), 52 + 18 * Math.sin(angle));
      }
      var commands:Vector.<int> = new <int>[1, 2, 2, 2, 2, 2];
      g.beginFill(0xFFCC00);
      g.drawPath(commands, star, "evenOdd");
      for (k = 0; k < star.length; k += 2) star[k] += 45;
      g.beginFill(0xFFCC00);
      g.drawPath(commands, star, "nonZero");
      g.endFill();

      var m:Matrix = new Matrix();
      m.createGradientBox(60, 30, 0, 160, 35);
      g.lineStyle();
      g.beginGradientFill(GradientType.LINEAR, [0xFF0000, 0x0000FF], [1, 1], [0, 255], m, SpreadMethod.PAD);
      g.drawRect(160, 35, 60, 30);
      m = new Matrix();
      m.createGradientBox(40, 40, 0, 5, 80);
      g.beginGradientFill(GradientType.RADIAL, [0xFFFFFF, 0x008800], [1, 1], [0, 255], m, SpreadMethod.REFLECT,
                          InterpolationMethod.LINEAR_RGB, 0.6);
      g.drawCircle(25, 100, 20);
      g.endFill();

      var caps:Array = [CapsStyle.NONE, CapsStyle.ROUND, CapsStyle.SQUARE];
      for (var i:int = 0; i < caps.length; i++) {
        g.lineStyle(8, 0x333399, 1, false, "normal", caps[i]);
        g.moveTo(60, 85 + 15 * i);
        g.lineTo(100, 85 + 15 * i);
      }
      var joints:Array = [JointStyle.MITER, JointStyle.BEVEL, JointStyle.ROUND];
      for (i = 0; i < joints.length; i++) {
        g.lineStyle(8, 0x993333, 1, false, "normal", CapsStyle.NONE, joints[i], 4);
        g.moveTo(115 + 35 * i, 140);
        g.lineTo(130 + 35 * i, 95);
        g.lineTo(145 + 35 * i, 140);
      }

      g.lineStyle(1, 0x000000);
      g.beginFill(0x88CCFF);
      g.drawTriangles(new <Number>[5, 130, 35, 130, 20, 155, 40, 130, 50, 155, 30, 155], new <int>[0, 1, 2, 0, 2, 3]);
      g.endFill();
    }
  }
}
