package flash.errors {
  // Its members come with the natives of its package.
  public dynamic class EOFError extends IOError {
    public function EOFError(message:String = "", id:int = 0) {
      super(message, id);
      this.name = "EOFError";
    }
  }
}
