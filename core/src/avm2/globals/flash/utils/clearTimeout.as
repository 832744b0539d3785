package flash.utils {
  // Timeouts and intervals share their ids: one body clears either.
  [Native("flash::utils::clear_interval")]
  public native function clearTimeout(id:uint):void;
}
