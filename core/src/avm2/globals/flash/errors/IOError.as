package flash.errors {
  // Its members come with the natives of its package.
  public dynamic class IOError extends Error {
    public function IOError(message:String = "", id:int = 0) {
      super(message, id);
      this.name = "IOError";
    }
  }
}
