package {
  import flash.display.Sprite;
  import flash.events.*;
  import flash.utils.ByteArray;
  import flash.utils.getDefinitionByName;
  import flash.utils.getQualifiedClassName;
  import flash.utils.getQualifiedSuperclassName;

  // Event classes made with their own arguments: what toString shows, and a
  // clone that is a new event of the same class showing the same fields.
  public class EventClasses extends Sprite {
    public function EventClasses() {
      var bytes:ByteArray = new ByteArray();
      var cases:Array = [
        ["DataEvent", [DataEvent.DATA, true, false, "<a/>"]],
        ["UncaughtErrorEvent", []],
        ["UncaughtErrorEvent", [UncaughtErrorEvent.UNCAUGHT_ERROR, false, true, new RangeError("r", 7)]],
        ["IMEEvent", [IMEEvent.IME_COMPOSITION, false, false, "kana"]],
        ["ActivityEvent", [ActivityEvent.ACTIVITY, false, false, true]],
        ["FullScreenEvent", [FullScreenEvent.FULL_SCREEN, false, false, true, true]],
        ["SecurityErrorEvent", [SecurityErrorEvent.SECURITY_ERROR, false, false, "denied", 2048]],
        ["SampleDataEvent", [SampleDataEvent.SAMPLE_DATA, false, false, 4096, bytes]],
        ["ContextMenuEvent", [ContextMenuEvent.MENU_SELECT, false, false, this, this]],
        ["AccelerometerEvent", [AccelerometerEvent.UPDATE, false, false, 5, 0.5, -1, 9.81]],
        ["GeolocationEvent", [GeolocationEvent.UPDATE, false, false, 52.5, 13.4, 34, 5, 6, 1.5, 90, 1000]],
        ["DRMAuthenticationErrorEvent", [DRMAuthenticationErrorEvent.AUTHENTICATION_ERROR, false, false, "no", 3301,
                                         12, "http://s", "d"]],
        ["DRMErrorEvent", []],
        ["DRMStatusEvent", []],
        ["DRMReturnVoucherCompleteEvent", [DRMReturnVoucherCompleteEvent.RETURN_VOUCHER_COMPLETE, false, false, "u",
                                           "l", "p", 3]],
        ["NetDataEvent", [NetDataEvent.MEDIA_TYPE_DATA, false, false, 1.5]],
        ["StageVideoEvent", [StageVideoEvent.RENDER_STATE, false, false, StageVideoEvent.RENDER_STATUS_SOFTWARE,
                             "BT.601"]],
        ["SyncEvent", [SyncEvent.SYNC, false, false, [1, 2]]],
        ["ThrottleEvent", [ThrottleEvent.THROTTLE, false, false, ThrottleType.PAUSE, 2]],
        ["TransformGestureEvent", [TransformGestureEvent.GESTURE_ZOOM, true, false, GesturePhase.UPDATE, 1, 2, 1.5,
                                   0.5, 45, 3, 4, true, false, true, 2]],
        ["SoftKeyboardEvent", [SoftKeyboardEvent.SOFT_KEYBOARD_ACTIVATE, true, false, this,
                               SoftKeyboardTrigger.USER_TRIGGERED]]
      ];
      for each (var c:Array in cases) show(c[0], c[1]);
      phases();
    }

    private static function make(cls:Class, a:Array):Event {
      switch (a.length) {
        case 0: return new cls();
        case 4: return new cls(a[0], a[1], a[2], a[3]);
        case 5: return new cls(a[0], a[1], a[2], a[3], a[4]);
        case 6: return new cls(a[0], a[1], a[2], a[3], a[4], a[5]);
        case 7: return new cls(a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
        case 8: return new cls(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
        case 9: return new cls(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
        case 11: return new cls(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10]);
        case 15: return new cls(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12],
                                a[13], a[14]);
      }
      throw new Error("no case for " + a.length + " arguments");
    }

    private static function show(name:String, args:Array):void {
      var cls:Class = getDefinitionByName("flash.events." + name) as Class;
      var e:Event = make(cls, args);
      var copy:Event = e.clone();
      trace(getQualifiedSuperclassName(e) + " > " + e);
      trace("  clone: " + (copy !== e) + " " + getQualifiedClassName(copy) + " same text " +
            (String(copy) == String(e)));
    }

    // EventPhase's values are those a dispatch shows.
    private static function phases():void {
      var seen:Array = [];
      var d:EventDispatcher = new EventDispatcher();
      d.addEventListener("x", function(e:Event):void { seen.push(e.eventPhase == EventPhase.AT_TARGET); });
      var e:Event = new Event("x");
      d.dispatchEvent(e);
      trace("at target " + seen + ", after " + (e.eventPhase == EventPhase.BUBBLING_PHASE) + ", capture " +
            EventPhase.CAPTURING_PHASE);
    }
  }
}
