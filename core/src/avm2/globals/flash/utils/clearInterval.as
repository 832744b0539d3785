package flash.utils {
  public native function clearInterval(id:uint):void;
}
