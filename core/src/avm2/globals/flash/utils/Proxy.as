package flash.utils {
  import flash.errors.IllegalOperationError;

  // The engine reaches these methods by their places in the vtable (the
  // order below, after Object's three): keep the order.
  [NativeHooks(instance_allocator="flash::utils::proxy::allocate")]
  public class Proxy {
    flash_proxy function getProperty(name:*):* {
      Error.throwError(IllegalOperationError, 2088);
    }
    flash_proxy function setProperty(name:*, value:*):void {
      Error.throwError(IllegalOperationError, 2089);
    }
    flash_proxy function callProperty(name:*, ...rest):* {
      Error.throwError(IllegalOperationError, 2090);
    }
    flash_proxy function hasProperty(name:*):Boolean {
      Error.throwError(IllegalOperationError, 2091);
      return false;
    }
    flash_proxy function deleteProperty(name:*):Boolean {
      Error.throwError(IllegalOperationError, 2092);
      return false;
    }
    flash_proxy function getDescendants(name:*):* {
      Error.throwError(IllegalOperationError, 2093);
    }
    flash_proxy function nextNameIndex(index:int):int {
      Error.throwError(IllegalOperationError, 2105);
      return 0;
    }
    flash_proxy function nextName(index:int):String {
      Error.throwError(IllegalOperationError, 2106);
      return null;
    }
    flash_proxy function nextValue(index:int):* {
      Error.throwError(IllegalOperationError, 2107);
    }
    // Whether a name given to the methods above was written as an attribute (@name).
    flash_proxy native function isAttribute(name:*):Boolean;
  }
}
