package {
  [NativeHooks(call_handler="object::call_handler")]
  public dynamic class RangeError extends Error {
    public function RangeError(message:String = "", id:int = 0) {
      super(message, id);
      this.name = "RangeError";
    }
  }
}
