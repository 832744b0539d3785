package __AS3__.vec {
  // The generic class: Vector.<T> is applied to it, and it is never built itself.
  [NativeHooks(instance_allocator="vector::refuse_generic")]
  public final dynamic class Vector {
  }
}
