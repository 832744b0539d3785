package flash.sampler {
  import __kestrune__.stub_method;

  public function startSampling():void {
    stub_method("flash.sampler", "startSampling");
  }
}
