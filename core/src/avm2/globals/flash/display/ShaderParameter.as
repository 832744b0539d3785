package flash.display {
  // One value parameter of a kernel; a job or filter reads its value when
  // the kernel runs.
  public final dynamic class ShaderParameter {
    private var _index:int;
    private var _type:String;
    private var _value:Array;

    public function get index():int { return _index; }
    public function get type():String { return _type; }
    public function get value():Array { return _value; }
    public function set value(v:Array):void { _value = v; }
  }
}
