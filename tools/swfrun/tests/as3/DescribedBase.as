package {
  // The superclass of DescribedShape: its method shows as declared here.
  public dynamic class DescribedBase {
    public function inherited():void {}
  }
}
