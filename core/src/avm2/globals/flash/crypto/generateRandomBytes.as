package flash.crypto {
  import flash.utils.ByteArray;

  // A new ByteArray of 1 to 1,024 bytes from the system's secure source.
  // The result type is written in full: written bare, it compiles to a name
  // that finds no class when the signature is resolved.
  public native function generateRandomBytes(numberRandomBytes:uint):flash.utils.ByteArray;
}
