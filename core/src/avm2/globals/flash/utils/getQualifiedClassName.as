package flash.utils {
  // "package::Name", or the bare name of a top-level class.
  public native function getQualifiedClassName(value:*):String;
}
