package avm_reflect {
  // The flags of describeTypeJSON: which parts of a class it describes.
  public const HIDE_NSURI_METHODS:uint = 1;
  public const INCLUDE_BASES:uint = 2;
  public const INCLUDE_INTERFACES:uint = 4;
  public const INCLUDE_VARIABLES:uint = 8;
  public const INCLUDE_ACCESSORS:uint = 16;
  public const INCLUDE_METHODS:uint = 32;
  public const INCLUDE_METADATA:uint = 64;
  public const INCLUDE_CONSTRUCTOR:uint = 128;
  public const INCLUDE_TRAITS:uint = 256;
  public const USE_ITRAITS:uint = 512;
  public const HIDE_OBJECT:uint = 1024;

  // The class of a value as a tree of plain objects and arrays.
  [Native("avm_reflect::describe_type_json")]
  internal native function describeTypeJSON(o:*, flags:uint):Object;

  // The same bodies as the flash.utils functions.
  [Native("flash::utils::get_qualified_class_name")]
  public native function getQualifiedClassName(value:*):String;
  [Native("flash::utils::get_qualified_superclass_name")]
  public native function getQualifiedSuperclassName(value:*):String;
}
