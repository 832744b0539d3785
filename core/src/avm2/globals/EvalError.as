package {
  [NativeHooks(call_handler="object::call_handler")]
  public dynamic class EvalError extends Error {
    public static const length:int = 1;

    public function EvalError(message:String = "", id:int = 0) {
      super(message, id);
      this.name = EvalError.prototype.name;
    }

    EvalError.prototype.name = "EvalError";
  }
}
