package flash.display {
  // Made by the engine for each shape and sprite, never by scripts.
  [NativeHooks(instance_allocator="object::refuse_instantiation")]
  public final class Graphics {
    [FastCall]
    public native function beginFill(color:uint, alpha:Number = 1.0):void;
    [FastCall]
    public native function endFill():void;
    [FastCall]
    public native function lineTo(x:Number, y:Number):void;
    [FastCall]
    public native function moveTo(x:Number, y:Number):void;
    [FastCall]
    public native function clear():void;
    [API("SWF_12")]
    public native function cubicCurveTo(controlX1:Number, controlY1:Number, controlX2:Number, controlY2:Number,
                                        anchorX:Number, anchorY:Number):void;
  }
}
