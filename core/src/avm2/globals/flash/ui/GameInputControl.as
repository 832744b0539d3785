package flash.ui {
  import flash.events.EventDispatcher;

  // One control of a game controller; made only by the device it belongs to.
  [NativeHooks(instance_allocator="class_::refuse_instantiation")]
  public dynamic class GameInputControl extends EventDispatcher {
    public function get device():GameInputDevice { return null; }
    public function get id():String { return null; }
    public function get maxValue():Number { return 0; }
    public function get minValue():Number { return 0; }
    public function get value():Number { return 0; }
  }
}
