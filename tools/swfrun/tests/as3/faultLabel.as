package {
  // The package variable OptimizerFaults' closures find where no object on
  // their scope chain declares the name.
  public var faultLabel:String = "script label";
}
