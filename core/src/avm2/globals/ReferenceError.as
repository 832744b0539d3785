package {
  [NativeHooks(call_handler="object::call_handler")]
  public dynamic class ReferenceError extends Error {
    public function ReferenceError(message:String = "", id:int = 0) {
      super(message, id);
      this.name = "ReferenceError";
    }
  }
}
