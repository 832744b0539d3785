package {
  import flash.display.DisplayObject;
  import flash.display.MovieClip;
  import flash.display.Sprite;
  import flash.geom.ColorTransform;
  import flash.geom.Matrix;
  import flash.geom.Matrix3D;
  import flash.geom.PerspectiveProjection;
  import flash.geom.Point;
  import flash.geom.Rectangle;
  import flash.geom.Transform;

  // The document class of a two-frame timeline (geometry_natives.swfasm.in):
  // frame 1 places a 10 x 10 px square clip at (20, 30) and the same square
  // stroked 4 px wide at the origin. Frame 2 runs the coordinate, bounds,
  // hit-test, transform and projection cases.
  public class GeometryNatives extends MovieClip {
    // Set by the clips' own constructors.
    public static var box:MovieClip;
    public static var stroked:MovieClip;
    private static const TIMELINE_CLASSES:Array = [GeometryBox, GeometryStroked];

    public function GeometryNatives() {
      addFrameScript(1, frame2);
    }

    private static function error(f:Function):String {
      try {
        f();
      } catch (e:Error) {
        return e.errorID + " " + e.message;
      }
      return "no error";
    }

    private function frame2():void {
      stop();
      coordinates();
      transforms();
      projections();
    }

    private function coordinates():void {
      trace("getBounds(null)", box.getBounds(null), "getBounds(itself)", box.getBounds(box));
      trace("getBounds(document)", box.getBounds(this), "getRect(document)", box.getRect(this));
      trace("empty sprite", new Sprite().getBounds(this), new Sprite().getRect(null));
      trace("stroked getBounds", stroked.getBounds(stroked), "getRect", stroked.getRect(stroked));
      trace("localToGlobal(0.03, 0)", new Sprite().localToGlobal(new Point(0.03, 0)));
      trace("box localToGlobal(5, 1)", box.localToGlobal(new Point(5, 1)), "globalToLocal(25, 31)",
            box.globalToLocal(new Point(25, 31)));
      trace("past the twips range: localToGlobal", box.localToGlobal(new Point(107374182, 0)), "globalToLocal",
            box.globalToLocal(new Point(-107374182, 0)));
      var flat:Sprite = new Sprite();
      flat.scaleX = 0;
      flat.x = 7;
      trace("scaled to 0: globalToLocal(3, 4)", flat.globalToLocal(new Point(3, 4)));
      trace("localToGlobal(null):", error(function():void { box.localToGlobal(null); }));
      trace("globalToLocal(null):", error(function():void { box.globalToLocal(null); }));
      trace("hitTestPoint inside", box.hitTestPoint(25, 35), "far edges", box.hitTestPoint(30, 40),
            "outside", box.hitTestPoint(31, 35), "shape inside", box.hitTestPoint(25, 35, true),
            "shape outside", box.hitTestPoint(19, 35, true));
      var off:GeometryBox = new GeometryBox();
      trace("off the list: shape", off.hitTestPoint(5, 5, true), "bounds", off.hitTestPoint(5, 5, false));
      trace("hitTestObject", box.hitTestObject(stroked), box.hitTestObject(box), stroked.hitTestObject(off));
      trace("hitTestObject(null):", error(function():void { box.hitTestObject(null); }));
    }

    private function transforms():void {
      var s:Sprite = new Sprite();
      s.transform.matrix = new Matrix(1, 0, 0, 1, 10.07, -0.06);
      var m:Matrix = s.transform.matrix;
      trace("matrix tx, ty", m.tx, m.ty);
      s.transform.matrix = new Matrix(0.1, 0, 0, 1, 1e12, NaN);
      trace("matrix", s.transform.matrix);
      s.transform.colorTransform = new ColorTransform(0.3, -200, 1, 1, 300.7, 40000, -40000, NaN);
      trace("colorTransform", s.transform.colorTransform, "alpha", s.alpha);
      trace("colorTransform = null:", error(function():void { s.transform.colorTransform = null; }));

      s.transform.matrix = new Matrix(2, 0.5, 0.25, 1, 3, 4);
      s.transform.matrix = null;
      trace("3-D mode: matrix", s.transform.matrix, "matrix3D", s.transform.matrix3D.rawData);
      s.transform.matrix = new Matrix();
      trace("2-D mode: matrix", s.transform.matrix, "matrix3D", s.transform.matrix3D);
      s.x = 5;
      s.scaleX = 3;
      s.transform.matrix3D = null;
      trace("matrix3D = null", s.transform.matrix, s.x, s.scaleX);
      var short:Matrix3D = new Matrix3D(Vector.<Number>([1, 2, 3]));
      trace("matrix3D of 3 values:", error(function():void { s.transform.matrix3D = short; }), s.transform.matrix);
      trace("relative to null:", error(function():void { s.transform.getRelativeMatrix3D(null); }));

      s.transform.matrix = new Matrix(2, 0, 0, 1, 0, 0);
      trace("off the list, concatenatedMatrix", s.transform.concatenatedMatrix);
      trace("on the list, concatenatedMatrix", box.transform.concatenatedMatrix, "pixelBounds",
            box.transform.pixelBounds);

      trace("projection of a plain sprite", s.transform.perspectiveProjection);
      var pp:PerspectiveProjection = new PerspectiveProjection();
      pp.fieldOfView = 70;
      pp.projectionCenter = new Point(10, 20);
      s.transform.perspectiveProjection = pp;
      var attached:PerspectiveProjection = s.transform.perspectiveProjection;
      trace("projection set", attached.fieldOfView, attached.projectionCenter);
      attached.fieldOfView = 80;
      trace("attached projection changed", s.transform.perspectiveProjection.fieldOfView);

      var t:Sprite = new Sprite();
      t.transform = box.transform;
      trace("transform copied", t.x, t.y, t.transform.matrix);
      trace("transform = null:", error(function():void { t.transform = null; }));
      trace("a Transform of null:", error(function():void { new Transform(null).matrix; }));
      trace("concatenatedColorTransform", t.transform.concatenatedColorTransform);
    }

    private function projections():void {
      var p:PerspectiveProjection = new PerspectiveProjection();
      trace("new projection", p.fieldOfView, p.projectionCenter, p.focalLength);
      trace("toMatrix3D", p.toMatrix3D().rawData);
      p.focalLength = 480.25;
      trace("focalLength 480.25: fieldOfView", p.fieldOfView);
      for each (var focal:Number in [0, -5, -Infinity]) {
        trace("focalLength", focal, error(function():void { p.focalLength = focal; }));
      }
      for each (var fov:Number in [180, 0, NaN, 179.9]) {
        trace("fieldOfView", fov, error(function():void { p.fieldOfView = fov; }), p.fieldOfView);
      }
    }
  }
}
