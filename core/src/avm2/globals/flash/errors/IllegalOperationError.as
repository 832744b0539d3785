package flash.errors {
  // Its members come with the natives of its package.
  public dynamic class IllegalOperationError extends Error {
    public function IllegalOperationError(message:String = "", id:int = 0) {
      super(message, id);
      this.name = "IllegalOperationError";
    }
  }
}
