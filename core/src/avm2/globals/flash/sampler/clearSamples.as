package flash.sampler {
  import __kestrune__.stub_method;

  public function clearSamples():void {
    stub_method("flash.sampler", "clearSamples");
  }
}
