package flash.utils {
  import avm_reflect.HIDE_NSURI_METHODS;
  import avm_reflect.INCLUDE_BASES;
  import avm_reflect.INCLUDE_INTERFACES;
  import avm_reflect.INCLUDE_VARIABLES;
  import avm_reflect.INCLUDE_ACCESSORS;
  import avm_reflect.INCLUDE_METHODS;
  import avm_reflect.INCLUDE_METADATA;
  import avm_reflect.INCLUDE_CONSTRUCTOR;
  import avm_reflect.INCLUDE_TRAITS;
  import avm_reflect.HIDE_OBJECT;

  // The class of a value as XML, every part of it described; the methods of
  // Object and those a superclass declares under a namespace URI left out.
  public function describeType(value:*):XML {
    return avm_reflect.describeType(value, HIDE_NSURI_METHODS | INCLUDE_BASES | INCLUDE_INTERFACES |
                                           INCLUDE_VARIABLES | INCLUDE_ACCESSORS | INCLUDE_METHODS |
                                           INCLUDE_METADATA | INCLUDE_CONSTRUCTOR | INCLUDE_TRAITS | HIDE_OBJECT);
  }
}
