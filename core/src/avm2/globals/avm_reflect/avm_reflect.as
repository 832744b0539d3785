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

  // The class of a value as XML: a "type" element named after the class,
  // with its flags as attributes and its traits as child elements; a class
  // object also holds its instance side in a "factory" element.
  public function describeType(value:*, flags:uint):XML {
    var description:Object = describeTypeJSON(value, flags);
    var type:XML = new XML("<type/>");
    if (description == null) return type;
    type.@name = description.name;
    var traits:Object = description.traits;
    if (traits != null && traits.bases != null && traits.bases.length > 0) type.@base = traits.bases[0];
    type.@isDynamic = description.isDynamic;
    type.@isFinal = description.isFinal;
    type.@isStatic = description.isStatic;
    if (traits != null) copyTraits(traits, type);
    if (description.isStatic && (flags & USE_ITRAITS) == 0) {
      var instance:Object = describeTypeJSON(value, flags | USE_ITRAITS);
      if (instance != null) {
        var factory:XML = new XML("<factory/>");
        factory.@type = instance.name;
        if (instance.traits != null) copyTraits(instance.traits, factory);
        type.appendChild(factory);
      }
    }
    return type;
  }

  // The elements of a traits object, in the order bases, interfaces,
  // constructor, variables, accessors, methods, metadata.
  internal function copyTraits(traits:Object, into:XML):void {
    var i:int;
    var e:XML;
    for (i = 0; traits.bases != null && i < traits.bases.length; i++) {
      e = new XML("<extendsClass/>");
      e.@type = traits.bases[i];
      into.appendChild(e);
    }
    for (i = 0; traits.interfaces != null && i < traits.interfaces.length; i++) {
      e = new XML("<implementsInterface/>");
      e.@type = traits.interfaces[i];
      into.appendChild(e);
    }
    if (traits.constructor != null) {
      e = new XML("<constructor/>");
      copyParams(traits.constructor, e);
      into.appendChild(e);
    }
    var v:Object;
    for (i = 0; traits.variables != null && i < traits.variables.length; i++) {
      v = traits.variables[i];
      e = new XML(v.access == "readonly" ? "<constant/>" : "<variable/>");
      e.@name = v.name;
      e.@type = v.type;
      copyUriAndMetadata(v, e);
      into.appendChild(e);
    }
    for (i = 0; traits.accessors != null && i < traits.accessors.length; i++) {
      v = traits.accessors[i];
      e = new XML("<accessor/>");
      e.@name = v.name;
      e.@access = v.access;
      e.@type = v.type;
      e.@declaredBy = v.declaredBy;
      copyUriAndMetadata(v, e);
      into.appendChild(e);
    }
    for (i = 0; traits.methods != null && i < traits.methods.length; i++) {
      v = traits.methods[i];
      e = new XML("<method/>");
      e.@name = v.name;
      e.@declaredBy = v.declaredBy;
      e.@returnType = v.returnType;
      copyParams(v.parameters, e);
      copyUriAndMetadata(v, e);
      into.appendChild(e);
    }
    copyMetadata(traits.metadata, into);
  }

  // One "parameter" element per parameter, numbered from 1.
  internal function copyParams(params:Array, into:XML):void {
    for (var i:int = 0; params != null && i < params.length; i++) {
      var p:XML = new XML("<parameter/>");
      p.@index = i + 1;
      p.@type = params[i].type;
      p.@optional = params[i].optional;
      into.appendChild(p);
    }
  }

  // One "metadata" element per entry, its items as "arg" elements.
  internal function copyMetadata(metadata:Array, into:XML):void {
    for (var i:int = 0; metadata != null && i < metadata.length; i++) {
      var m:XML = new XML("<metadata/>");
      m.@name = metadata[i].name;
      var items:Array = metadata[i].value;
      for (var j:int = 0; items != null && j < items.length; j++) {
        var a:XML = new XML("<arg/>");
        a.@key = items[j].key;
        a.@value = items[j].value;
        m.appendChild(a);
      }
      into.appendChild(m);
    }
  }

  // A trait's namespace URI as an attribute (when it has one), then its metadata.
  internal function copyUriAndMetadata(trait:Object, into:XML):void {
    if (trait.uri != null) into.@uri = trait.uri;
    copyMetadata(trait.metadata, into);
  }
}
