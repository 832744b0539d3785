package flash.sampler {
  import __kestrune__.stub_method;

  public function getSampleCount():Number {
    stub_method("flash.sampler", "getSampleCount");
    return 0;
  }
}
