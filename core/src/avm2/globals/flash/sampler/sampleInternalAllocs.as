package flash.sampler {
  import __kestrune__.stub_method;

  public function sampleInternalAllocs(b:Boolean):void {
    stub_method("flash.sampler", "sampleInternalAllocs");
  }
}
