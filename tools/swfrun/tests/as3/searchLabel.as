package {
  // The package function that NameSearches finds where no scope of the
  // search holds the name.
  public function searchLabel():String { return "global"; }
}
