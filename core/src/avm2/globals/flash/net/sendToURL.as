package flash.net {
  import __kestrune__.stub_method;

  public function sendToURL(request:URLRequest):void {
    stub_method("flash.net", "sendToURL");
  }
}
