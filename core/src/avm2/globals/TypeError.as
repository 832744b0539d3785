package {
  [NativeHooks(call_handler="object::call_handler")]
  public dynamic class TypeError extends Error {
    public static const length:int = 1;

    public function TypeError(message:String = "", id:int = 0) {
      super(message, id);
      this.name = TypeError.prototype.name;
    }

    TypeError.prototype.name = "TypeError";
  }
}
