package {
  // Class 1 of the library; its objects are the classes themselves, which
  // scripts cannot construct with new.
  [NativeHooks(instance_allocator="class_::refuse_allocation")]
  public dynamic class Class {
    public static const length:int = 1;
    [FastCall]
    public native function get prototype():*;
  }
}
