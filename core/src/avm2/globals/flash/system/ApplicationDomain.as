package flash.system {
  import flash.utils.ByteArray;

  [NativeHooks(instance_allocator="flash::system::application_domain::allocate")]
  // A native's result type is written with its package: the compiler leaves
  // a bare class name unresolved there.
  public final class ApplicationDomain {
    public function ApplicationDomain(parentDomain:ApplicationDomain = null) {
      init(parentDomain);
    }

    private native function init(parentDomain:ApplicationDomain):void;

    public static function get MIN_DOMAIN_MEMORY_LENGTH():uint { return 1024; }

    public static native function get currentDomain():flash.system.ApplicationDomain;
    public native function get parentDomain():flash.system.ApplicationDomain;
    public native function getDefinition(name:String):Object;
    public native function hasDefinition(name:String):Boolean;
    // The compiler gives a native's vector result type no usable name, so the
    // native answers untyped and this method gives the type.
    public function getQualifiedDefinitionNames():Vector.<String> {
      return qualifiedDefinitionNames();
    }
    [Native("flash::system::application_domain::get_qualified_definition_names")]
    private native function qualifiedDefinitionNames():*;
    public native function get domainMemory():flash.utils.ByteArray;
    public native function set domainMemory(mem:ByteArray):void;
  }
}
