package flash.utils {
  // Milliseconds since the player started.
  [FastCall]
  public native function getTimer():int;
}
