package flash.geom {
  // A projection on its own keeps its values here; one attached to a display
  // object (from Transform.perspectiveProjection) reports the object's.
  public class PerspectiveProjection {
    private var displayObject:flash.display.DisplayObject = null;
    private var fov:Number = 55.0;
    private var center:Point = new Point(250, 250);

    public function PerspectiveProjection() {
    }

    public native function get fieldOfView():Number;
    public native function set fieldOfView(value:Number):void;
    public native function get focalLength():Number;
    public native function set focalLength(value:Number):void;
    public native function get projectionCenter():flash.geom.Point;
    public native function set projectionCenter(value:flash.geom.Point):void;
    public native function toMatrix3D():flash.geom.Matrix3D;
  }
}
