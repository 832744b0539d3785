package {
  [NativeHooks(call_handler="object::call_handler")]
  public dynamic class UninitializedError extends Error {
    public static const length:int = 1;

    public function UninitializedError(message:String = "", id:int = 0) {
      super(message, id);
      this.name = UninitializedError.prototype.name;
    }

    UninitializedError.prototype.name = "UninitializedError";
  }
}
