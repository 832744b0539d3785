package flash.display {
  import flash.display3D.Context3D;
  import flash.display3D.Context3DProfile;
  import flash.events.EventDispatcher;

  // One of the stage's four layers drawn by a Context3D under the display
  // list. The stage makes them; a request is served at the end of a frame,
  // with the event "context3DCreate".
  [NativeHooks(instance_allocator="class_::refuse_instantiation")]
  public class Stage3D extends EventDispatcher {
    public native function get context3D():flash.display3D.Context3D;

    public function requestContext3D(context3DRenderMode:String = "auto", profile:String = "baseline"):void {
      checkProfile(profile);
      var profiles:Vector.<String> = new Vector.<String>();
      profiles.push(profile);
      requestContext3D_internal(context3DRenderMode, profiles);
    }

    public function requestContext3DMatchingProfiles(profiles:Vector.<String>):void {
      var copy:Vector.<String> = profiles.concat();
      if (copy.length == 0) {
        throw new ArgumentError("Error #2008: Parameter profiles must be one of the accepted values.", 2008);
      }
      for each (var profile:String in copy) {
        checkProfile(profile);
      }
      requestContext3D_internal("auto", copy);
    }

    private function checkProfile(profile:String):void {
      var known:Array = [flash.display3D.Context3DProfile.BASELINE,
                         flash.display3D.Context3DProfile.BASELINE_CONSTRAINED,
                         flash.display3D.Context3DProfile.BASELINE_EXTENDED,
                         flash.display3D.Context3DProfile.STANDARD,
                         flash.display3D.Context3DProfile.STANDARD_CONSTRAINED,
                         flash.display3D.Context3DProfile.STANDARD_EXTENDED];
      if (known.indexOf(profile) == -1) {
        throw new ArgumentError("Error #2008: Parameter profile must be one of the accepted values.", 2008);
      }
    }

    private native function requestContext3D_internal(context3DRenderMode:String, profiles:Vector.<String>):void;

    public native function get x():Number;
    public native function set x(value:Number):void;
    public native function get y():Number;
    public native function set y(value:Number):void;
    public native function get visible():Boolean;
    public native function set visible(value:Boolean):void;
  }
}
