package {
  [NativeHooks(call_handler="object::call_handler")]
  public dynamic class RangeError extends Error {
    public static const length:int = 1;

    public function RangeError(message:String = "", id:int = 0) {
      super(message, id);
      this.name = RangeError.prototype.name;
    }

    RangeError.prototype.name = "RangeError";
  }
}
