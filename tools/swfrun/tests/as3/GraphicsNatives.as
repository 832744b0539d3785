package {
  import flash.display.CapsStyle;
  import flash.display.GradientType;
  import flash.display.Graphics;
  import flash.display.GraphicsEndFill;
  import flash.display.GraphicsPath;
  import flash.display.GraphicsPathCommand;
  import flash.display.GraphicsPathWinding;
  import flash.display.GraphicsSolidFill;
  import flash.display.GraphicsStroke;
  import flash.display.GraphicsTrianglePath;
  import flash.display.GraphicsGradientFill;
  import flash.display.GraphicsBitmapFill;
  import flash.display.IGraphicsData;
  import flash.display.InterpolationMethod;
  import flash.display.JointStyle;
  import flash.display.LineScaleMode;
  import flash.display.Shape;
  import flash.display.SpreadMethod;
  import flash.display.Sprite;
  import flash.display.TriangleCulling;
  import flash.geom.Rectangle;

  // The drawing API over shapes on the stage, read back through bounds and
  // shape hit tests: fills and strokes, every primitive, both windings,
  // command lists, triangles, the graphics-data objects, and the errors of
  // each argument check in its order.
  public class GraphicsNatives extends Sprite {
    public function GraphicsNatives() {
      identity();
      styles();
      primitives();
      windings();
      pathErrors();
      triangles();
      copies();
      graphicsData();
      constants();
    }

    private function shape():Shape {
      // Not on the display list (the container natives come separately):
      // bounds and hit tests are in the shape's own space.
      return new Shape();
    }

    private static function rect(r:Rectangle):String {
      return r.x + " " + r.y + " " + r.width + " " + r.height;
    }

    private function attempt(what:String, f:Function):void {
      try {
        f();
        trace(what + ": ok");
      } catch (e:Error) {
        trace(what + ": " + e.errorID + " " + e.name);
      }
    }

    private function identity():void {
      var s:Shape = shape();
      var sp:Sprite = new Sprite();
      trace("same graphics: " + (s.graphics == s.graphics) + " " + (sp.graphics == sp.graphics) + " " +
            (s.graphics is Graphics));
      attempt("new Graphics", function():void { new Graphics(); });
      sp.graphics.beginFill(0x00FF00);
      sp.graphics.drawRect(1, 2, 3, 4);
      trace("sprite draws: " + rect(sp.getRect(sp)));
    }

    private function styles():void {
      var s:Shape = shape();
      s.graphics.lineStyle(1000);
      s.graphics.moveTo(0, 0);
      s.graphics.lineTo(100, 0);
      trace("thickness 1000: " + rect(s.getBounds(s)));
      var g:Graphics = shape().graphics;
      attempt("gradient LINEAR", function():void { g.beginGradientFill("LINEAR", [0], [1], [0]); });
      attempt("gradient null type", function():void { g.beginGradientFill(null, [0], [1], [0]); });
      attempt("gradient type before colors", function():void { g.beginGradientFill("bad", null, null, null); });
      attempt("gradient null colors", function():void { g.beginGradientFill("radial", null, null, null); });
      attempt("line gradient without a line", function():void {
        g.lineGradientStyle(GradientType.LINEAR, [0, 0xFF], [1, 1], [0, 255]);
      });
      attempt("gradient fill", function():void {
        g.beginGradientFill(GradientType.RADIAL, [0xFF, 0xFF00, 0xFF0000], [1, 0.5, 0], null, null,
                            SpreadMethod.REFLECT, InterpolationMethod.LINEAR_RGB, 0.5);
      });
      attempt("bitmap fill null", function():void { g.beginBitmapFill(null); });
      attempt("line bitmap null", function():void { g.lineBitmapStyle(null); });
      attempt("copyFrom null", function():void { g.copyFrom(null); });
    }

    // The document is on the stage, so its own drawing answers shape hit
    // tests: each case draws there after a clear.
    private function own():Graphics {
      graphics.clear();
      return graphics;
    }

    private function hits(x:Number, y:Number):Boolean {
      return hitTestPoint(x, y, true);
    }

    private function primitives():void {
      var g:Graphics = own();
      g.beginFill(0xFF0000, 0.5);
      g.drawRect(10, 20, 30, 40);
      g.endFill();
      trace("drawRect: " + rect(getRect(this)) + " " + hits(25, 40) + " " + hits(5, 5));
      g = own();
      g.beginFill(0xFF);
      g.drawCircle(100, 100, 50);
      trace("drawCircle: " + rect(getRect(this)) + " " + hits(100, 100) + " " + hits(54, 54));
      g = own();
      g.beginFill(0xFF);
      g.drawRoundRect(0, 0, 100, 50, 40);
      trace("drawRoundRect: " + rect(getRect(this)) + " " + hits(1, 1) + " " + hits(10, 10));
      g = own();
      g.beginFill(0xFF);
      g.drawEllipse(0, 0, 80, 40);
      g.drawRoundRectComplex(100, 0, 40, 40, 0, 20, 0, 0);
      trace("drawEllipse, drawRoundRectComplex: " + rect(getRect(this)) + " " + hits(101, 1) + " " + hits(139, 1));
      var s:Shape = shape();
      s.graphics.lineStyle(2, 0, 1, false, LineScaleMode.NONE, CapsStyle.SQUARE, JointStyle.MITER, 2.5);
      s.graphics.moveTo(0, 0);
      s.graphics.curveTo(50, 100, 100, 0);
      s.graphics.cubicCurveTo(100, 50, 0, 50, 0, 0);
      trace("curves: " + rect(s.getRect(s)));
      s.graphics.clear();
      trace("cleared: " + rect(s.getRect(s)));
    }

    private function star(g:Graphics, winding:String):void {
      var commands:Vector.<int> = new <int>[1, 2, 2, 2, 2, 2];
      var data:Vector.<Number> = new Vector.<Number>();
      for (var k:int = 0; k <= 5; k++) {
        var angle:Number = (-90 + 144 * k) * Math.PI / 180;
        data.push(100 + 50 * Math.cos(angle), 100 + 50 * Math.sin(angle));
      }
      g.drawPath(commands, data, winding);
    }

    private function windings():void {
      var g:Graphics = own();
      g.beginFill(0xFFFF00);
      star(g, GraphicsPathWinding.EVEN_ODD);
      trace("evenOdd star: centre " + hits(100, 100) + ", tip " + hits(100, 60));
      g = own();
      g.beginFill(0xFFFF00);
      star(g, GraphicsPathWinding.NON_ZERO);
      trace("nonZero star: centre " + hits(100, 100) + ", tip " + hits(100, 60));
      // The path's own winding does not stay: the next fill takes the default.
      g = own();
      g.beginFill(0xFFFF00);
      star(g, GraphicsPathWinding.NON_ZERO);
      g.endFill();
      g.beginFill(0xFFFF00);
      g.moveTo(300, 0);
      g.lineTo(300, 100);
      g.lineTo(400, 100);
      g.lineTo(400, 0);
      g.moveTo(320, 20);
      g.lineTo(380, 20);
      g.lineTo(380, 80);
      g.lineTo(320, 80);
      trace("after drawPath: inner square " + hits(350, 50) + ", star centre " + hits(100, 100));
      own();
    }

    private function pathErrors():void {
      var g:Graphics = shape().graphics;
      attempt("drawPath null commands", function():void { g.drawPath(null, new <Number>[]); });
      attempt("drawPath null data", function():void { g.drawPath(new <int>[], null); });
      attempt("drawPath NonZero", function():void { g.drawPath(new <int>[1], new <Number>[0, 0], "NonZero"); });
      attempt("drawPath odd data", function():void { g.drawPath(new <int>[1, 2, 2], new <Number>[0, 0, 10]); });
      attempt("drawPath no commands, odd data", function():void { g.drawPath(new <int>[], new <Number>[0]); });
      var s:Shape = shape();
      s.graphics.lineStyle(0);
      s.graphics.drawPath(new <int>[1, 2, 2], new <Number>[0, 0, 10, 10]);
      s.graphics.drawPath(new <int>[4, 7, 2], new <Number>[9, 9, 50, 50, 1, 1]);
      trace("drawPath stops at missing data and unknown codes: " + rect(s.getRect(s)));
    }

    private function triangle(culling:String, indices:Vector.<int> = null):String {
      var s:Shape = shape();
      s.graphics.beginFill(0xFF);
      s.graphics.drawTriangles(new <Number>[0, 0, 10, 0, 0, 10], indices, null, culling);
      return rect(s.getRect(s));
    }

    private function triangles():void {
      trace("triangles none: " + triangle(TriangleCulling.NONE));
      trace("triangles positive: " + triangle(TriangleCulling.POSITIVE));
      trace("triangles negative: " + triangle(TriangleCulling.NEGATIVE));
      trace("triangles cut at index 9: " + triangle(TriangleCulling.NONE, new <int>[0, 1, 2, 0, 1, 9]));
      var g:Graphics = shape().graphics;
      attempt("drawTriangles null", function():void { g.drawTriangles(null); });
      attempt("drawTriangles POSITIVE", function():void { g.drawTriangles(new <Number>[], null, null, "POSITIVE"); });
      attempt("drawTriangles odd vertices", function():void { g.drawTriangles(new <Number>[0, 0, 1]); });
      attempt("drawTriangles two points", function():void { g.drawTriangles(new <Number>[0, 0, 1, 1]); });
      attempt("drawTriangles four indices", function():void {
        g.drawTriangles(new <Number>[0, 0, 10, 0, 0, 10], new <int>[0, 1, 2, 0]);
      });
    }

    private function copies():void {
      var s:Shape = shape();
      s.graphics.beginFill(0xFF);
      s.graphics.drawCircle(100, 100, 50);
      var t:Shape = shape();
      t.graphics.lineStyle(4);
      t.graphics.lineTo(500, 500);
      t.graphics.copyFrom(s.graphics);
      s.graphics.clear();
      trace("copyFrom: " + rect(t.getBounds(t)) + ", source cleared " + rect(s.getBounds(s)));
    }

    private function square():GraphicsPath {
      return new GraphicsPath(new <int>[1, 2, 2, 2, 2], new <Number>[0, 0, 20, 0, 20, 20, 0, 20, 0, 0]);
    }

    private function graphicsData():void {
      var data:Vector.<IGraphicsData> = new Vector.<IGraphicsData>();
      data.push(null, new Custom(), new GraphicsSolidFill(0xFF0000, 1), square(), new GraphicsEndFill(),
                new GraphicsTrianglePath(null));
      own().drawGraphicsData(data);
      trace("data square: " + rect(getRect(this)) + " " + hits(10, 10) + " " + hits(21, 10));
      own();
      var s:Shape = shape();
      s.graphics.drawGraphicsData(new <IGraphicsData>[new GraphicsStroke(10), square()]);
      trace("data stroke without fill: " + rect(s.getBounds(s)));
      s = shape();
      s.graphics.lineStyle(10);
      s.graphics.drawGraphicsData(new <IGraphicsData>[new GraphicsStroke(NaN, false, "normal", "none", "round", 3,
                                                                         new GraphicsSolidFill(0xFF)),
                                                      new GraphicsSolidFill(0xFF), square()]);
      trace("data NaN stroke: " + rect(s.getBounds(s)));
      s = shape();
      s.graphics.drawGraphicsData(new <IGraphicsData>[
          new GraphicsStroke(4, false, "normal", "none", "round", 3,
                             new GraphicsGradientFill("linear", [0, 0xFF], [1, 1], [0, 255])),
          square()]);
      trace("data gradient stroke: " + rect(s.getBounds(s)));
      var p:GraphicsPath = new GraphicsPath();
      p.moveTo(1, 2);
      p.lineTo(3, 4);
      p.curveTo(5, 6, 7, 8);
      p.wideLineTo(9, 10);
      trace("path builders: " + p.commands + " / " + p.data + " / " + p.winding);
      var g:Graphics = s.graphics;
      attempt("drawGraphicsData null", function():void { g.drawGraphicsData(null); });
      attempt("winding setter", function():void { p.winding = "NonZero"; });
      attempt("culling setter", function():void { new GraphicsTrianglePath(null, null, null, "POSITIVE"); });
      attempt("caps setter", function():void { new GraphicsStroke(1, false, "normal", "butt"); });
      attempt("type setter", function():void { new GraphicsGradientFill("LINEAR"); });
      attempt("data gradient null colors", function():void {
        g.drawGraphicsData(new <IGraphicsData>[new GraphicsGradientFill("linear", null)]);
      });
      attempt("data bitmap null", function():void {
        g.drawGraphicsData(new <IGraphicsData>[new GraphicsBitmapFill(null)]);
      });
      attempt("data odd path", function():void {
        g.drawGraphicsData(new <IGraphicsData>[new GraphicsPath(new <int>[1], new <Number>[1])]);
      });
      // Script run by a conversion changes the vector being drawn: the walk
      // goes over the elements it had when it began.
      var list:Vector.<IGraphicsData> = new Vector.<IGraphicsData>();
      var colour:Object = {valueOf: function():Number {
        list.push(new GraphicsEndFill());
        list.length = 0;
        return 0xFF;
      }};
      list.push(new GraphicsGradientFill("linear", [colour, colour], [1, 1], [0, 255]), square());
      s = shape();
      attempt("vector changed while drawn", function():void { s.graphics.drawGraphicsData(list); });
      trace("changed vector drew: " + rect(s.getRect(s)) + ", now " + list.length);
      // A sparse array's length names a billion colours; a gradient keeps 256.
      var sparse:Array = [0xFF, 0xFF00];
      sparse.length = 1000000000;
      attempt("billion colours", function():void { g.beginGradientFill("linear", sparse, null, null); });
      var read:Vector.<IGraphicsData> = g.readGraphicsData();
      trace("readGraphicsData: " + read.length + " " + (read is Vector.<IGraphicsData>));
    }

    private function constants():void {
      trace("constants: " + GraphicsPathCommand.CUBIC_CURVE_TO + " " + GraphicsPathCommand.WIDE_LINE_TO + " " +
            GraphicsPathWinding.NON_ZERO + " " + TriangleCulling.POSITIVE + " " + LineScaleMode.VERTICAL + " " +
            CapsStyle.SQUARE + " " + JointStyle.MITER + " " + GradientType.RADIAL + " " + SpreadMethod.REFLECT +
            " " + InterpolationMethod.LINEAR_RGB);
    }
  }
}

import flash.display.IGraphicsData;

// A script's own graphics-data class: drawGraphicsData passes over it.
class Custom implements IGraphicsData {
}
