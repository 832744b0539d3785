// The top-level script of the library (script 1): the names every ActionScript
// 3 program sees without an import. Object and Class are the first classes: they must
// be classes 0 and 1 (the top-level constants before them define no class).
//
// Every class file is included by this file or by aggregate_rest.as, so that
// the compiler makes exactly one script of each. Natives are declared
// `native`; the packer reads this metadata and removes it from the library:
//   [Native("module::function")]  the C++ function serving a native, when it
//                                 is not the default (package::class::member)
//                                 or when one function serves several natives
//   [FastCall]                    a native that may be called directly
//                                 (at most two declared parameters)
//   [NativeHooks(instance_allocator="…", call_handler="…", custom_constructor="…")]
//                                 on a class: its native hooks
//   [API("SWF_12")]               on a definition: the API version that
//                                 introduced it (default: all versions)
include "toplevel.as";
include "Object.as";
include "Class.as";
include "Function.as";
include "Boolean.as";
include "Number.as";
include "int.as";
include "uint.as";
include "String.as";
include "Array.as";
include "Error.as";
include "ArgumentError.as";
include "DefinitionError.as";
include "EvalError.as";
include "TypeError.as";
include "RangeError.as";
include "ReferenceError.as";
include "SecurityError.as";
include "SyntaxError.as";
include "UninitializedError.as";
include "URIError.as";
include "VerifyError.as";
include "Namespace.as";
include "QName.as";
include "XML.as";
include "XMLList.as";
include "JSON.as";
include "__AS3__/vec/Vector.as";
include "__AS3__/vec/Vector$double.as";
include "__AS3__/vec/Vector$int.as";
include "__AS3__/vec/Vector$uint.as";
include "__AS3__/vec/Vector$object.as";
