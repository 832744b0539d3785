package {
  [NativeHooks(call_handler="object::call_handler")]
  public dynamic class DefinitionError extends Error {
    public static const length:int = 1;

    public function DefinitionError(message:String = "", id:int = 0) {
      super(message, id);
      this.name = DefinitionError.prototype.name;
    }

    DefinitionError.prototype.name = "DefinitionError";
  }
}
