package flash.utils {
  // The superclass's qualified name; null for a class without one.
  public native function getQualifiedSuperclassName(value:*):String;
}
