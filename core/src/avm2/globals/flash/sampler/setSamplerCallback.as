package flash.sampler {
  import __kestrune__.stub_method;

  public function setSamplerCallback(f:Function):void {
    stub_method("flash.sampler", "setSamplerCallback");
  }
}
