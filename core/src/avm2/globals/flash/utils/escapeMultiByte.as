package flash.utils {
  // Every byte of the text's UTF-8 form escaped but ASCII letters and digits.
  [Native("toplevel::escape_multi_byte")]
  public native function escapeMultiByte(value:String):String;
}
