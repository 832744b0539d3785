package {
  [NativeHooks(call_handler="object::call_handler")]
  public dynamic class VerifyError extends Error {
    public static const length:int = 1;

    public function VerifyError(message:String = "", id:int = 0) {
      super(message, id);
      this.name = VerifyError.prototype.name;
    }

    VerifyError.prototype.name = "VerifyError";
  }
}
