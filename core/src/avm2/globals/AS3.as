package {
  // The namespace of the built-in methods: compilers open it in every script,
  // and it keeps the methods apart from the prototypes' public functions.
  // Declared in the other script, so that the top-level one defines only the
  // names every program sees; references to it are resolved by the compiler.
  public namespace AS3 = "http://adobe.com/AS3/2006/builtin";
}
