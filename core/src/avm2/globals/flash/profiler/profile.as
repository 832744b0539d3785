package flash.profiler {
  import __kestrune__.stub_method;

  public function profile(state:Boolean):void {
    stub_method("flash.profiler", "profile");
  }
}
