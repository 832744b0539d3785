package flash.display {
  import flash.accessibility.AccessibilityProperties;
  import flash.events.EventDispatcher;
  import flash.geom.Point;
  import flash.geom.Rectangle;
  import flash.geom.Transform;
  import flash.geom.Vector3D;
  import __kestrune__.stub_method;

  // Class types of the natives are written in full: written bare, they
  // compile to names that find no class when the signatures are resolved.
  [NativeHooks(instance_allocator="class_::refuse_instantiation")]
  public class DisplayObject extends EventDispatcher implements IBitmapDrawable {
    public native function get x():Number;
    public native function set x(value:Number):void;
    public native function get y():Number;
    public native function set y(value:Number):void;
    public native function get width():Number;
    public native function set width(value:Number):void;
    public native function get height():Number;
    public native function set height(value:Number):void;
    public native function get scaleX():Number;
    public native function set scaleX(value:Number):void;
    public native function get scaleY():Number;
    public native function set scaleY(value:Number):void;
    public native function get rotation():Number;
    public native function set rotation(value:Number):void;
    public native function get rotationZ():Number;
    public native function set rotationZ(value:Number):void;
    public native function get rotationX():Number;
    public native function set rotationX(value:Number):void;
    public native function get rotationY():Number;
    public native function set rotationY(value:Number):void;
    public native function get z():Number;
    public native function set z(value:Number):void;
    public native function get scaleZ():Number;
    public native function set scaleZ(value:Number):void;
    public native function get alpha():Number;
    public native function set alpha(value:Number):void;
    public native function get visible():Boolean;
    public native function set visible(value:Boolean):void;
    public native function get name():String;
    public native function set name(value:String):void;
    public native function get parent():flash.display.DisplayObjectContainer;
    public native function get root():flash.display.DisplayObject;
    public native function get stage():flash.display.Stage;
    public native function get mask():flash.display.DisplayObject;
    public native function set mask(value:flash.display.DisplayObject):void;
    public native function get cacheAsBitmap():Boolean;
    public native function set cacheAsBitmap(value:Boolean):void;
    public native function get opaqueBackground():Object;
    public native function set opaqueBackground(value:Object):void;
    public native function get scrollRect():flash.geom.Rectangle;
    public native function set scrollRect(value:flash.geom.Rectangle):void;

    public native function get transform():flash.geom.Transform;
    public native function set transform(value:flash.geom.Transform):void;
    public native function get scale9Grid():flash.geom.Rectangle;
    public native function set scale9Grid(value:flash.geom.Rectangle):void;
    public native function get metaData():Object;
    public native function set metaData(value:Object):void;
    public native function get loaderInfo():flash.display.LoaderInfo;

    public native function get mouseX():Number;
    public native function get mouseY():Number;
    public native function localToGlobal(point:flash.geom.Point):flash.geom.Point;
    public native function globalToLocal(point:flash.geom.Point):flash.geom.Point;
    public function globalToLocal3D(point:flash.geom.Point):flash.geom.Vector3D {
      stub_method("flash.display.DisplayObject", "globalToLocal3D");
      return new flash.geom.Vector3D();
    }
    public function local3DToGlobal(point3d:flash.geom.Vector3D):flash.geom.Point {
      stub_method("flash.display.DisplayObject", "local3DToGlobal");
      return new flash.geom.Point();
    }
    public native function getBounds(targetCoordinateSpace:flash.display.DisplayObject):flash.geom.Rectangle;
    public native function getRect(targetCoordinateSpace:flash.display.DisplayObject):flash.geom.Rectangle;
    public native function hitTestObject(obj:flash.display.DisplayObject):Boolean;
    public native function hitTestPoint(x:Number, y:Number, shapeFlag:Boolean = false):Boolean;

    // Kept for screen readers, which the engine does not serve.
    private var _accessibilityProperties:flash.accessibility.AccessibilityProperties = null;
    public function get accessibilityProperties():flash.accessibility.AccessibilityProperties {
      return _accessibilityProperties;
    }
    public function set accessibilityProperties(value:flash.accessibility.AccessibilityProperties):void {
      _accessibilityProperties = value;
    }

    // Read by the natives by slot number.
    private var _metaData:Object = null;

    // Filters, blend mode and blend shader (display_object_filters.cpp).
    public native function get filters():Array;
    public native function set filters(value:Array):void;
    public native function get blendMode():String;
    public native function set blendMode(value:String):void;
    public native function set blendShader(value:Object):void;
  }
}
