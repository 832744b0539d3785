package flash.utils {
  // The namespace of Proxy's methods, which subclasses override.
  public namespace flash_proxy = "http://www.adobe.com/2006/actionscript/flash/proxy";
}
