package {
  [NativeHooks(call_handler="object::call_handler")]
  public dynamic class SyntaxError extends Error {
    public static const length:int = 1;

    public function SyntaxError(message:String = "", id:int = 0) {
      super(message, id);
      this.name = SyntaxError.prototype.name;
    }

    SyntaxError.prototype.name = "SyntaxError";
  }
}
