package flash.display {
  import flash.geom.Rectangle;
  import flash.media.SoundTransform;

  // Every Sprite a script makes, and every class bound to a library
  // symbol, gets its display object from the allocator.
  [NativeHooks(instance_allocator="flash::display::sprite::sprite_allocator")]
  public class Sprite extends DisplayObjectContainer {
    // Made on the first read of `graphics` (read by the natives by slot).
    private var _graphics:flash.display.Graphics = null;

    public function Sprite() {
      constructChildren();
    }

    // The timeline's children get their objects while the sprite is made.
    private native function constructChildren():void;

    public native function get graphics():flash.display.Graphics;
    public native function get buttonMode():Boolean;
    public native function set buttonMode(value:Boolean):void;
    public native function get useHandCursor():Boolean;
    public native function set useHandCursor(value:Boolean):void;
    public native function get hitArea():flash.display.Sprite;
    public native function set hitArea(value:flash.display.Sprite):void;
    public native function get dropTarget():flash.display.DisplayObject;
    public native function get soundTransform():flash.media.SoundTransform;
    public native function set soundTransform(value:flash.media.SoundTransform):void;
    public native function startDrag(lockCenter:Boolean = false, bounds:flash.geom.Rectangle = null):void;
    public native function stopDrag():void;

    // Touch input is not served: no touch point is ever dragged.
    public function startTouchDrag(touchPointID:int, lockCenter:Boolean = false,
                                   bounds:flash.geom.Rectangle = null):void {
    }
    public function stopTouchDrag(touchPointID:int):void {
    }
  }
}
