package {
  [NativeHooks(call_handler="object::call_handler")]
  public dynamic class SecurityError extends Error {
    public static const length:int = 1;

    public function SecurityError(message:String = "", id:int = 0) {
      super(message, id);
      this.name = SecurityError.prototype.name;
    }

    SecurityError.prototype.name = "SecurityError";
  }
}
