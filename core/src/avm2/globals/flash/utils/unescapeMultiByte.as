package flash.utils {
  // Runs of escapes decoded as UTF-8, bytes that are no UTF-8 as Latin-1.
  [Native("toplevel::unescape_multi_byte")]
  public native function unescapeMultiByte(value:String):String;
}
