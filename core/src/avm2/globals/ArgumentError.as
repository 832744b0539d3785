package {
  [NativeHooks(call_handler="object::call_handler")]
  public dynamic class ArgumentError extends Error {
    public static const length:int = 1;

    public function ArgumentError(message:String = "", id:int = 0) {
      super(message, id);
      this.name = ArgumentError.prototype.name;
    }

    ArgumentError.prototype.name = "ArgumentError";
  }
}
