package flash.utils {
  [NativeHooks(instance_allocator="flash::utils::dictionary::allocate")]
  public dynamic class Dictionary {
    public function Dictionary(weakKeys:Boolean = false) {
      if (weakKeys) _makeWeakKeyed();
    }
    private native function _makeWeakKeyed():void;
  }
}
