package {
  // Class 1 of the library; its objects are the classes themselves, which
  // scripts cannot construct with new.
  [NativeHooks(instance_allocator="class_::refuse_allocation")]
  public dynamic class Class {
    [FastCall]
    public native function get prototype():*;
  }
}
