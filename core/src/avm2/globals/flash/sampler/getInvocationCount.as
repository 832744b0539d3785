package flash.sampler {
  import __kestrune__.stub_method;

  public function getInvocationCount(obj:Object, qname:QName):Number {
    stub_method("flash.sampler", "getInvocationCount");
    return 0;
  }
}
