package {
  [NativeHooks(call_handler="object::call_handler")]
  public dynamic class DefinitionError extends Error {
    public function DefinitionError(message:String = "", id:int = 0) {
      super(message, id);
      this.name = "DefinitionError";
    }
  }
}
