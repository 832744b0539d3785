package avm_reflect {
  // The test movie's way in to the library's package-internal describeTypeJSON.
  public function describeForTest(value:*, flags:uint):Object {
    return describeTypeJSON(value, flags);
  }
}
