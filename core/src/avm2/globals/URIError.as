package {
  [NativeHooks(call_handler="object::call_handler")]
  public dynamic class URIError extends Error {
    public static const length:int = 1;

    public function URIError(message:String = "", id:int = 0) {
      super(message, id);
      this.name = URIError.prototype.name;
    }

    URIError.prototype.name = "URIError";
  }
}
