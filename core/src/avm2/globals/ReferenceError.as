package {
  [NativeHooks(call_handler="object::call_handler")]
  public dynamic class ReferenceError extends Error {
    public static const length:int = 1;

    public function ReferenceError(message:String = "", id:int = 0) {
      super(message, id);
      this.name = ReferenceError.prototype.name;
    }

    ReferenceError.prototype.name = "ReferenceError";
  }
}
