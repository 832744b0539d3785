package {
  [NativeHooks(call_handler="object::call_handler")]
  public dynamic class ArgumentError extends Error {
    public function ArgumentError(message:String = "", id:int = 0) {
      super(message, id);
      this.name = "ArgumentError";
    }
  }
}
