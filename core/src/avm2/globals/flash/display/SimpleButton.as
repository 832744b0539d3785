package flash.display {
  import flash.media.SoundTransform;

  // Its allocator makes the button (of a bound symbol, else empty) before
  // the constructor hands it its states.
  [NativeHooks(instance_allocator="flash::display::simple_button::simple_button_allocator")]
  public class SimpleButton extends InteractiveObject {
    public function SimpleButton(upState:DisplayObject = null, overState:DisplayObject = null,
                                 downState:DisplayObject = null, hitTestState:DisplayObject = null) {
      super();
      init(upState, overState, downState, hitTestState);
    }

    private native function init(upState:flash.display.DisplayObject, overState:flash.display.DisplayObject,
                                 downState:flash.display.DisplayObject,
                                 hitTestState:flash.display.DisplayObject):void;

    public native function get upState():flash.display.DisplayObject;
    public native function set upState(value:flash.display.DisplayObject):void;
    public native function get overState():flash.display.DisplayObject;
    public native function set overState(value:flash.display.DisplayObject):void;
    public native function get downState():flash.display.DisplayObject;
    public native function set downState(value:flash.display.DisplayObject):void;
    public native function get hitTestState():flash.display.DisplayObject;
    public native function set hitTestState(value:flash.display.DisplayObject):void;

    public native function get enabled():Boolean;
    public native function set enabled(value:Boolean):void;
    public native function get trackAsMenu():Boolean;
    public native function set trackAsMenu(value:Boolean):void;
    public native function get useHandCursor():Boolean;
    public native function set useHandCursor(value:Boolean):void;

    // The player's global sound transform, as SoundMixer's.
    public native function get soundTransform():flash.media.SoundTransform;
    public native function set soundTransform(sndTransform:flash.media.SoundTransform):void;
  }
}
