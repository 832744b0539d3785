package flash.utils {
  // Runs the function every delay milliseconds until cleared, or until it
  // returns a true value.
  public native function setInterval(closure:Function, delay:Number, ... arguments):uint;
}
