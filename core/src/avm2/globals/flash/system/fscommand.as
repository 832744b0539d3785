package flash.system {
  // Hands a command to the host, which may or may not handle it.
  public native function fscommand(command:String, args:String = ""):void;
}
