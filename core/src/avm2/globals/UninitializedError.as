package {
  [NativeHooks(call_handler="object::call_handler")]
  public dynamic class UninitializedError extends Error {
    public function UninitializedError(message:String = "", id:int = 0) {
      super(message, id);
      this.name = "UninitializedError";
    }
  }
}
