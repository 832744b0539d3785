package {
  [NativeHooks(call_handler="object::call_handler")]
  public dynamic class SyntaxError extends Error {
    public function SyntaxError(message:String = "", id:int = 0) {
      super(message, id);
      this.name = "SyntaxError";
    }
  }
}
