package flash.utils {
  // The class, function or value a qualified name ("a.b.C", "a.b::C") defines.
  public native function getDefinitionByName(name:String):Object;
}
