package {
  [NativeHooks(call_handler="object::call_handler")]
  public dynamic class VerifyError extends Error {
    public function VerifyError(message:String = "", id:int = 0) {
      super(message, id);
      this.name = "VerifyError";
    }
  }
}
