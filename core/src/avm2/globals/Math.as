package {
  [NativeHooks(instance_allocator="math::refuse_construction", call_handler="math::refuse_call")]
  public final class Math {
    public static const PI:Number = 3.141592653589793;
    public static const E:Number = 2.718281828459045;

    [FastCall]
    public static native function abs(x:Number):Number;
    [FastCall]
    public static native function floor(x:Number):Number;
    [FastCall]
    public static native function max(x:Number = -Infinity, y:Number = -Infinity, ...rest):Number;
    [FastCall]
    public static native function random():Number;
    [FastCall]
    public static native function sqrt(x:Number):Number;
  }
}
