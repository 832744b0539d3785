package flash.utils {
  // Runs the function once after the delay, with the rest arguments; the id
  // comes from the counter that every timer of the player shares.
  public native function setTimeout(closure:Function, delay:Number, ... arguments):uint;
}
