package flash.profiler {
  import __kestrune__.stub_method;

  public function showRedrawRegions(on:Boolean, color:uint = 0xFF0000):void {
    stub_method("flash.profiler", "showRedrawRegions");
  }
}
