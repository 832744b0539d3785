package {
  [NativeHooks(instance_allocator="error::allocate", call_handler="object::call_handler")]
  public dynamic class Error {
    public var message:String;
    public var name:String;
    private var _errorID:int;

    public function Error(message:String = "", id:int = 0) {
      this.message = message;
      this._errorID = id;
      this.name = "Error";
    }

    public function get errorID():int { return _errorID; }
    public native function getStackTrace():String;
    public static native function getErrorMessage(index:int):String;
  }
}
