package flash.geom {
  import __kestrune__.stub_getter;

  // A view of a display object's transform: it keeps no copy, so two
  // Transforms of one object see each other's changes.
  public class Transform {
    private var displayObject:flash.display.DisplayObject;

    public function Transform(displayObject:flash.display.DisplayObject) {
      this.displayObject = displayObject;
    }

    public native function get matrix():flash.geom.Matrix;
    public native function set matrix(value:flash.geom.Matrix):void;
    public native function get colorTransform():flash.geom.ColorTransform;
    public native function set colorTransform(value:flash.geom.ColorTransform):void;
    public native function get concatenatedMatrix():flash.geom.Matrix;
    public native function get pixelBounds():flash.geom.Rectangle;
    public native function get matrix3D():flash.geom.Matrix3D;
    public native function set matrix3D(value:flash.geom.Matrix3D):void;
    public native function get perspectiveProjection():flash.geom.PerspectiveProjection;
    public native function set perspectiveProjection(value:flash.geom.PerspectiveProjection):void;
    public native function getRelativeMatrix3D(relativeTo:flash.display.DisplayObject):flash.geom.Matrix3D;

    public function get concatenatedColorTransform():ColorTransform {
      stub_getter("flash.geom.Transform", "concatenatedColorTransform");
      return new ColorTransform();
    }
  }
}
