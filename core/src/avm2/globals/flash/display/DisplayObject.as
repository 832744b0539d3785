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
  // The natives live in `display_object_natives`: a C++ namespace named
  // `display_object` beside the other display natives would hide the display
  // list's own `display_object` from them.
  [NativeHooks(instance_allocator="class_::refuse_instantiation")]
  public class DisplayObject extends EventDispatcher implements IBitmapDrawable {
    [Native("flash::display::display_object_natives::get_x")]
    public native function get x():Number;
    [Native("flash::display::display_object_natives::set_x")]
    public native function set x(value:Number):void;
    [Native("flash::display::display_object_natives::get_y")]
    public native function get y():Number;
    [Native("flash::display::display_object_natives::set_y")]
    public native function set y(value:Number):void;
    [Native("flash::display::display_object_natives::get_width")]
    public native function get width():Number;
    [Native("flash::display::display_object_natives::set_width")]
    public native function set width(value:Number):void;
    [Native("flash::display::display_object_natives::get_height")]
    public native function get height():Number;
    [Native("flash::display::display_object_natives::set_height")]
    public native function set height(value:Number):void;
    [Native("flash::display::display_object_natives::get_scale_x")]
    public native function get scaleX():Number;
    [Native("flash::display::display_object_natives::set_scale_x")]
    public native function set scaleX(value:Number):void;
    [Native("flash::display::display_object_natives::get_scale_y")]
    public native function get scaleY():Number;
    [Native("flash::display::display_object_natives::set_scale_y")]
    public native function set scaleY(value:Number):void;
    [Native("flash::display::display_object_natives::get_rotation")]
    public native function get rotation():Number;
    [Native("flash::display::display_object_natives::set_rotation")]
    public native function set rotation(value:Number):void;
    [Native("flash::display::display_object_natives::get_rotation_z")]
    public native function get rotationZ():Number;
    [Native("flash::display::display_object_natives::set_rotation_z")]
    public native function set rotationZ(value:Number):void;
    [Native("flash::display::display_object_natives::get_rotation_x")]
    public native function get rotationX():Number;
    [Native("flash::display::display_object_natives::set_rotation_x")]
    public native function set rotationX(value:Number):void;
    [Native("flash::display::display_object_natives::get_rotation_y")]
    public native function get rotationY():Number;
    [Native("flash::display::display_object_natives::set_rotation_y")]
    public native function set rotationY(value:Number):void;
    [Native("flash::display::display_object_natives::get_z")]
    public native function get z():Number;
    [Native("flash::display::display_object_natives::set_z")]
    public native function set z(value:Number):void;
    [Native("flash::display::display_object_natives::get_scale_z")]
    public native function get scaleZ():Number;
    [Native("flash::display::display_object_natives::set_scale_z")]
    public native function set scaleZ(value:Number):void;
    [Native("flash::display::display_object_natives::get_alpha")]
    public native function get alpha():Number;
    [Native("flash::display::display_object_natives::set_alpha")]
    public native function set alpha(value:Number):void;
    [Native("flash::display::display_object_natives::get_visible")]
    public native function get visible():Boolean;
    [Native("flash::display::display_object_natives::set_visible")]
    public native function set visible(value:Boolean):void;
    [Native("flash::display::display_object_natives::get_name")]
    public native function get name():String;
    [Native("flash::display::display_object_natives::set_name")]
    public native function set name(value:String):void;
    [Native("flash::display::display_object_natives::get_parent")]
    public native function get parent():flash.display.DisplayObjectContainer;
    [Native("flash::display::display_object_natives::get_root")]
    public native function get root():flash.display.DisplayObject;
    [Native("flash::display::display_object_natives::get_stage")]
    public native function get stage():flash.display.Stage;
    [Native("flash::display::display_object_natives::get_mask")]
    public native function get mask():flash.display.DisplayObject;
    [Native("flash::display::display_object_natives::set_mask")]
    public native function set mask(value:flash.display.DisplayObject):void;
    [Native("flash::display::display_object_natives::get_cache_as_bitmap")]
    public native function get cacheAsBitmap():Boolean;
    [Native("flash::display::display_object_natives::set_cache_as_bitmap")]
    public native function set cacheAsBitmap(value:Boolean):void;
    [Native("flash::display::display_object_natives::get_opaque_background")]
    public native function get opaqueBackground():Object;
    [Native("flash::display::display_object_natives::set_opaque_background")]
    public native function set opaqueBackground(value:Object):void;
    [Native("flash::display::display_object_natives::get_scroll_rect")]
    public native function get scrollRect():flash.geom.Rectangle;
    [Native("flash::display::display_object_natives::set_scroll_rect")]
    public native function set scrollRect(value:flash.geom.Rectangle):void;

    [Native("flash::display::display_object_natives::get_transform")]
    public native function get transform():flash.geom.Transform;
    [Native("flash::display::display_object_natives::set_transform")]
    public native function set transform(value:flash.geom.Transform):void;
    [Native("flash::display::display_object_natives::get_scale9grid")]
    public native function get scale9Grid():flash.geom.Rectangle;
    [Native("flash::display::display_object_natives::set_scale9grid")]
    public native function set scale9Grid(value:flash.geom.Rectangle):void;
    [Native("flash::display::display_object_natives::get_meta_data")]
    public native function get metaData():Object;
    [Native("flash::display::display_object_natives::set_meta_data")]
    public native function set metaData(value:Object):void;
    [Native("flash::display::display_object_natives::get_loader_info")]
    public native function get loaderInfo():flash.display.LoaderInfo;

    [Native("flash::display::display_object_natives::get_mouse_x")]
    public native function get mouseX():Number;
    [Native("flash::display::display_object_natives::get_mouse_y")]
    public native function get mouseY():Number;
    [Native("flash::display::display_object_natives::local_to_global")]
    public native function localToGlobal(point:flash.geom.Point):flash.geom.Point;
    [Native("flash::display::display_object_natives::global_to_local")]
    public native function globalToLocal(point:flash.geom.Point):flash.geom.Point;
    public function globalToLocal3D(point:flash.geom.Point):flash.geom.Vector3D {
      stub_method("flash.display.DisplayObject", "globalToLocal3D");
      return new flash.geom.Vector3D();
    }
    public function local3DToGlobal(point3d:flash.geom.Vector3D):flash.geom.Point {
      stub_method("flash.display.DisplayObject", "local3DToGlobal");
      return new flash.geom.Point();
    }
    [Native("flash::display::display_object_natives::get_bounds")]
    public native function getBounds(targetCoordinateSpace:flash.display.DisplayObject):flash.geom.Rectangle;
    [Native("flash::display::display_object_natives::get_rect")]
    public native function getRect(targetCoordinateSpace:flash.display.DisplayObject):flash.geom.Rectangle;
    [Native("flash::display::display_object_natives::hit_test_object")]
    public native function hitTestObject(obj:flash.display.DisplayObject):Boolean;
    [Native("flash::display::display_object_natives::hit_test_point")]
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
    [Native("flash::display::display_object_natives::get_filters")]
    public native function get filters():Array;
    [Native("flash::display::display_object_natives::set_filters")]
    public native function set filters(value:Array):void;
    [Native("flash::display::display_object_natives::get_blend_mode")]
    public native function get blendMode():String;
    [Native("flash::display::display_object_natives::set_blend_mode")]
    public native function set blendMode(value:String):void;
    [Native("flash::display::display_object_natives::set_blend_shader")]
    public native function set blendShader(value:Object):void;
  }
}
