/*
 * Defines a table of run-time errors as an X-macro and turns it into a typed enumeration. A user
 * of the table passes in a macro of four parameters, which is expanded once per row and picks the
 * columns it needs, so number, name, class and text stay together in one place. Here the expansion
 * takes the number and the name to build the enumerators. Code that raises an error holds such an
 * enumerator, gets the class through the row lookup declared at the end, and widens the enumerator
 * to a plain number where a message function wants one.
 */
#pragma once
// The standard run-time errors, one row each: (id, name, class, text). The
// name is how code raises the error (ErrorId::NullReference); the class is
// the one the error is raised with, unless the raiser names another for an
// id whose class depends on the caller (#1014, #1023, #3615); the text is
// the message template, with %1..%9 where its arguments go.
// Rows are in id order and their ids lie in the ranges of error_table.cpp;
// an id of those ranges without a row reads "Error #<id>" until its row is
// added here.
#include <cstdint>

#include "core/avm2/error_roles.hpp"

// clang-format off
#define OSTREL_AVM2_ERRORS(X) \
  X(1000, OutOfMemory,                          Error,                 "The system is out of memory.") \
  X(1001, MethodNotImplemented,                 VerifyError,           "The method %1 is not implemented.") \
  X(1002, NumberPrecisionOutOfRange,            RangeError,            "Number.toPrecision has a range of 1 to 21. Number.toFixed and Number.toExponential have a range of 0 to 20. Specified value is not within expected range.") \
  X(1003, InvalidRadix,                         RangeError,            "The radix argument must be between 2 and 36; got %1.") \
  X(1004, InvokeOnIncompatibleObject,           TypeError,             "Method %1 was invoked on an incompatible object.") \
  X(1005, ArrayIndexNotInteger,                 RangeError,            "Array index is not a positive integer (%1).") \
  X(1006, CallOfNonFunction,                    TypeError,             "%1 is not a function.") \
  X(1007, ConstructOfNonConstructor,            TypeError,             "Instantiation attempted on a non-constructor.") \
  X(1008, AmbiguousBinding,                     ReferenceError,        "%1 is ambiguous; Found more than one matching binding.") \
  X(1009, NullReference,                        TypeError,             "Cannot access a property or method of a null object reference.") \
  X(1010, UndefinedTerm,                        TypeError,             "A term is undefined and has no properties.") \
  X(1011, IllegalOpcode,                        VerifyError,           "Method %1 contained illegal opcode %2 at offset %3.") \
  X(1012, LastInstructionPastCode,              VerifyError,           "The last instruction exceeded code size.") \
  X(1013, FindPropertyWithoutScope,             VerifyError,           "Cannot call OP_findproperty when scopeDepth is 0.") \
  X(1014, ClassNotFound,                        VerifyError,           "Class %1 could not be found.") \
  X(1015, IllegalSetDxns,                       VerifyError,           "Method %1 cannot set default xml namespace") \
  X(1016, DescendantsNotSupported,              TypeError,             "Descendants operator (..) not supported on type %1.") \
  X(1017, ScopeStackOverflow,                   VerifyError,           "Scope stack overflow occurred.") \
  X(1018, ScopeStackUnderflow,                  VerifyError,           "Scope stack underflow occurred.") \
  X(1019, GetScopeObjectOutOfBounds,            VerifyError,           "Getscopeobject %1 is out of bounds.") \
  X(1020, CodeFallsOffEnd,                      VerifyError,           "Code cannot fall off the end of a method.") \
  X(1021, InvalidBranchTarget,                  VerifyError,           "At least one branch target was not on a valid instruction in the method.") \
  X(1022, IllegalVoidType,                      VerifyError,           "Type void may only be used as a function return type.") \
  X(1023, StackOverflow,                        VerifyError,           "Stack overflow occurred.") \
  X(1024, StackUnderflow,                       VerifyError,           "Stack underflow occurred.") \
  X(1025, InvalidRegister,                      VerifyError,           "An invalid register %1 was accessed.") \
  X(1026, SlotExceedsCount,                     VerifyError,           "Slot %1 exceeds slotCount=%2 of %3.") \
  X(1027, MethodInfoExceedsCount,               VerifyError,           "Method_info %1 exceeds method_count=%2.") \
  X(1028, DispIdExceedsMax,                     VerifyError,           "Disp_id %1 exceeds max_disp_id=%2 of %3.") \
  X(1029, DispIdUndefined,                      VerifyError,           "Disp_id %1 is undefined on %2.") \
  X(1030, StackDepthUnbalanced,                 VerifyError,           "Stack depth is unbalanced. %1 != %2.") \
  X(1031, ScopeDepthUnbalanced,                 VerifyError,           "Scope depth is unbalanced. %1 != %2.") \
  X(1032, CpoolIndexOutOfRange,                 VerifyError,           "Cpool index %1 is out of range %2.") \
  X(1033, CpoolEntryWrongType,                  VerifyError,           "Cpool entry %1 is wrong type.") \
  X(1034, TypeCoercionFailed,                   TypeError,             "Type Coercion failed: cannot convert %1 to %2.") \
  X(1035, IllegalSuperExpression,               VerifyError,           "Illegal super expression found in method %1.") \
  X(1037, AssignToMethod,                       ReferenceError,        "Cannot assign to a method %1 on %2.") \
  X(1038, AlreadyDefined,                       VerifyError,           "%1 is already defined.") \
  X(1039, VerifyBeforeReferenced,               VerifyError,           "Cannot verify method until it is referenced.") \
  X(1040, InstanceOfNotClassOrFunction,         TypeError,             "The right-hand side of instanceof must be a class or function.") \
  X(1041, OperandNotClass,                      TypeError,             "The right-hand side of operator must be a class.") \
  X(1042, NotAnAbcFile,                         VerifyError,           "Not an ABC file.  major_version=%1 minor_version=%2.") \
  X(1043, InvalidCodeLength,                    VerifyError,           "Invalid code_length=%1.") \
  X(1044, MethodInfoUnsupportedFlags,           VerifyError,           "MethodInfo-%1 unsupported flags=%2.") \
  X(1045, UnsupportedTraitsKind,                VerifyError,           "Unsupported traits kind=%1.") \
  X(1046, MethodInfoBeforeDefinition,           VerifyError,           "MethodInfo-%1 referenced before definition.") \
  X(1047, NoEntryPoint,                         VerifyError,           "No entry point was found.") \
  X(1049, PrototypeNotVanillaObject,            TypeError,             "Prototype objects must be vanilla Objects.") \
  X(1050, CannotConvertToPrimitive,             TypeError,             "Cannot convert %1 to primitive.") \
  X(1051, IllegalEarlyBinding,                  VerifyError,           "Illegal early binding access to %1.") \
  X(1052, InvalidUri,                           URIError,              "Invalid URI passed to %1 function.") \
  X(1053, IllegalOverride,                      VerifyError,           "Illegal override of %1 in %2.") \
  X(1054, IllegalExceptionHandler,              VerifyError,           "Illegal range or target offsets in exception handler.") \
  X(1056, CreateProperty,                       ReferenceError,        "Cannot create property %1 on %2.") \
  X(1057, OnlyMethodsAllowed,                   VerifyError,           "%1 can only contain methods.") \
  X(1058, IllegalOperandType,                   VerifyError,           "Illegal operand type: %1 must be %2.") \
  X(1059, ClassInfoBeforeDefinition,            VerifyError,           "ClassInfo-%1 is referenced before definition.") \
  X(1060, ClassInfoExceedsCount,                VerifyError,           "ClassInfo %1 exceeds class_count=%2.") \
  X(1061, LossyConversion,                      TypeError,             "The value %1 cannot be converted to %2 without losing precision.") \
  X(1063, ArgumentCountMismatch,                ArgumentError,         "Argument count mismatch on %1. Expected %2, got %3.") \
  X(1064, MethodAsConstructor,                  TypeError,             "Cannot call method %1 as constructor.") \
  X(1065, UndefinedVariable,                    ReferenceError,        "Variable %1 is not defined.") \
  X(1066, FunctionBodyUnsupported,              EvalError,             "The form function('function body') is not supported.") \
  X(1067, NativeMethodWithBody,                 VerifyError,           "Native method %1 has illegal method body.") \
  X(1068, CannotReconcile,                      VerifyError,           "%1 and %2 cannot be reconciled.") \
  X(1069, PropertyNotFound,                     ReferenceError,        "Property %1 not found on %2 and there is no default value.") \
  X(1070, MethodNotFound,                       ReferenceError,        "Method %1 not found on %2") \
  X(1071, FunctionAlreadyBound,                 VerifyError,           "Function %1 has already been bound to %2.") \
  X(1072, ZeroDispId,                           VerifyError,           "Disp_id 0 is illegal.") \
  X(1073, DuplicateDispId,                      VerifyError,           "Non-override method %1 replaced because of duplicate disp_id %2.") \
  X(1074, WriteToReadOnly,                      ReferenceError,        "Illegal write to read-only property %1 on %2.") \
  X(1075, MathNotFunction,                      TypeError,             "Math is not a function.") \
  X(1076, MathNotConstructor,                   TypeError,             "Math is not a constructor.") \
  X(1077, ReadOfWriteOnly,                      ReferenceError,        "Illegal read of write-only property %1 on %2.") \
  X(1078, IllegalOpcodeMultiname,               VerifyError,           "Illegal opcode/multiname combination: %1<%2>.") \
  X(1079, NativeMethodInLoadedCode,             VerifyError,           "Native methods are not allowed in loaded code.") \
  X(1080, IllegalNamespaceValue,                TypeError,             "Illegal value for namespace.") \
  X(1081, PropertyNotFoundInNamespaces,         ReferenceError,        "Property %1 not found on %2 and there is no default value.") \
  X(1082, NoDefaultNamespace,                   TypeError,             "No default namespace has been set.") \
  X(1083, XmlPrefixNotBound,                    TypeError,             "The prefix \"%1\" for element \"%2\" is not bound.") \
  X(1084, XmlBadQName,                          TypeError,             "Element or attribute (\"%1\") does not match QName production: QName::=(NCName':')?NCName.") \
  X(1085, XmlMismatchedEndTag,                  TypeError,             "The element type \"%1\" must be terminated by the matching end-tag \"</%2>\".") \
  X(1086, XmlListNeedsOneItem,                  TypeError,             "The %1 method only works on lists containing one item.") \
  X(1087, XmlAssignToIndexed,                   TypeError,             "Assignment to indexed XML is not allowed.") \
  X(1088, XmlMarkupAfterRoot,                   TypeError,             "The markup in the document following the root element must be well-formed.") \
  X(1089, XmlAssignToLongList,                  TypeError,             "Assignment to lists with more than one item is not supported.") \
  X(1090, XmlMalformedElement,                  TypeError,             "XML parser failure: element is malformed.") \
  X(1091, XmlUnterminatedCdata,                 TypeError,             "XML parser failure: Unterminated CDATA section.") \
  X(1092, XmlUnterminatedDeclaration,           TypeError,             "XML parser failure: Unterminated XML declaration.") \
  X(1093, XmlUnterminatedDoctype,               TypeError,             "XML parser failure: Unterminated DOCTYPE declaration.") \
  X(1094, XmlUnterminatedComment,               TypeError,             "XML parser failure: Unterminated comment.") \
  X(1095, XmlUnterminatedAttribute,             TypeError,             "XML parser failure: Unterminated attribute.") \
  X(1096, XmlUnterminatedElement,               TypeError,             "XML parser failure: Unterminated element.") \
  X(1097, XmlUnterminatedProcessingInstruction, TypeError,             "XML parser failure: Unterminated processing instruction.") \
  X(1098, XmlIllegalPrefix,                     TypeError,             "Illegal prefix %1 for no namespace.") \
  X(1100, RegExpFlagsFromRegExp,                TypeError,             "Cannot supply flags when constructing one RegExp from another.") \
  X(1101, VerifyWithUnknownScope,               VerifyError,           "Cannot verify method %1 with unknown scope.") \
  X(1102, IllegalDefaultValue,                  VerifyError,           "Illegal default value for type %1.") \
  X(1103, ExtendsFinalClass,                    VerifyError,           "Class %1 cannot extend final base class.") \
  X(1104, XmlDuplicateAttribute,                TypeError,             "Attribute \"%1\" was already specified for element \"%2\".") \
  X(1107, CorruptAbc,                           VerifyError,           "The ABC data is corrupt, attempt to read out of bounds.") \
  X(1108, NewClassWrongBase,                    VerifyError,           "The OP_newclass opcode was used with the incorrect base class.") \
  X(1109, UnboundFunctionCall,                  VerifyError,           "Attempt to directly call unbound function %1 from method %2.") \
  X(1110, CannotExtend,                         VerifyError,           "%1 cannot extend %2.") \
  X(1111, CannotImplement,                      VerifyError,           "%1 cannot implement %2.") \
  X(1112, CoercionArgumentCount,                ArgumentError,         "Argument count mismatch on class coercion.  Expected 1, got %1.") \
  X(1113, NewActivationWithoutFlag,             VerifyError,           "OP_newactivation used in method without NEED_ACTIVATION flag.") \
  X(1114, GlobalSlotWithoutGlobalScope,         VerifyError,           "OP_getglobalslot or OP_setglobalslot used with no global scope.") \
  X(1115, NotAConstructor,                      TypeError,             "%1 is not a constructor.") \
  X(1116, ApplyNeedsArray,                      TypeError,             "second argument to Function.prototype.apply must be an array.") \
  X(1117, XmlInvalidName,                       TypeError,             "Invalid XML name: %1.") \
  X(1118, XmlCyclicalLoop,                      TypeError,             "Illegal cyclical loop between nodes.") \
  X(1119, DeleteNotSupported,                   TypeError,             "Delete operator is not supported with operand of type %1.") \
  X(1120, DeleteProperty,                       ReferenceError,        "Cannot delete property %1 on %2.") \
  X(1121, DuplicateMethodBody,                  VerifyError,           "Method %1 has a duplicate method body.") \
  X(1122, InterfaceMethodWithBody,              VerifyError,           "Interface method %1 has illegal method body.") \
  X(1123, FilterNotSupported,                   TypeError,             "Filter operator not supported on type %1.") \
  X(1124, HasNext2SameRegisters,                VerifyError,           "OP_hasnext2 requires object and index to be distinct registers.") \
  X(1125, IndexOutOfRange,                      RangeError,            "The index %1 is out of range %2.") \
  X(1126, FixedVectorLength,                    RangeError,            "Cannot change the length of a fixed Vector.") \
  X(1127, TypeApplicationOnNonGeneric,          TypeError,             "Type application attempted on a non-parameterized type.") \
  X(1128, TypeParameterCount,                   TypeError,             "Incorrect number of type parameters for %1. Expected %2, got %3.") \
  X(1129, JsonCyclicStructure,                  TypeError,             "Cyclic structure cannot be converted to JSON string.") \
  X(1131, JsonBadReplacer,                      TypeError,             "Replacer argument to JSON stringifier must be an array or a two parameter function.") \
  X(1132, JsonInvalidInput,                     SyntaxError,           "Invalid JSON parse input.") \
  X(1500, FileOpen,                             IOError,               "Error occurred opening file %1.") \
  X(1501, FileWrite,                            IOError,               "Error occurred writing to file %1.") \
  X(1502, ScriptTimeout,                        Error,                 "A script has executed for longer than the default timeout period of 15 seconds.") \
  X(1503, ScriptTerminated,                     Error,                 "A script failed to exit after 30 seconds and was terminated.") \
  X(1504, EndOfFile,                            EOFError,              "End of file.") \
  X(1505, StringIndexOutOfBounds,               RangeError,            "The string index %1 is out of bounds; must be in range %2 to %3.") \
  X(1506, InvalidRange,                         RangeError,            "The specified range is invalid.") \
  X(1507, NullArgument,                         ArgumentError,         "Argument %1 cannot be null.") \
  X(1508, InvalidArgument,                      ArgumentError,         "The value specified for argument %1 is invalid.") \
  X(1510, CallbackThisNotNull,                  TypeError,             "When the callback argument is a method of a class, the optional this argument must be null.") \
  X(2000, NoSecurityContext,                    SecurityError,         "No active security context.") \
  X(2001, TooFewArguments,                      ArgumentError,         "Too few arguments were specified; got %1, %2 expected.") \
  X(2002, InvalidSocket,                        IOError,               "Operation attempted on invalid socket.") \
  X(2003, InvalidSocketPort,                    SecurityError,         "Invalid socket port number specified.") \
  X(2004, InvalidParameter,                     ArgumentError,         "One of the parameters is invalid.") \
  X(2005, ParameterWrongType,                   ArgumentError,         "Parameter %1 is of the incorrect type. Should be type %2.") \
  X(2006, IndexOutOfBounds,                     RangeError,            "The supplied index is out of bounds.") \
  X(2007, NullParameter,                        TypeError,             "Parameter %1 must be non-null.") \
  X(2008, ParameterNotAccepted,                 ArgumentError,         "Parameter %1 must be one of the accepted values.") \
  X(2009, StyleSheetTextField,                  Error,                 "This method cannot be used on a text field with a style sheet.") \
  X(2010, LocalFileSocket,                      SecurityError,         "Local-with-filesystem SWF files are not permitted to use sockets.") \
  X(2011, SocketConnectFailed,                  IOError,               "Socket connection failed to %1:%2.") \
  X(2012, CannotInstantiate,                    ArgumentError,         "%1 class cannot be instantiated.") \
  X(2013, AuthoringOnly,                        Error,                 "Feature can only be used in the authoring tool.") \
  X(2014, FeatureUnavailable,                   IllegalOperationError, "Feature is not available at this time.") \
  X(2015, InvalidBitmapData,                    ArgumentError,         "Invalid BitmapData.") \
  X(2017, ExitNeedsTrust,                       SecurityError,         "Only trusted local files may cause the player to exit.") \
  X(2019, InvalidDepth,                         RangeError,            "Depth specified is invalid.") \
  X(2020, SwapDifferentParents,                 ArgumentError,         "MovieClips objects with different parents cannot be swapped.") \
  X(2021, ObjectCreationFailed,                 Error,                 "Object creation failed.") \
  X(2022, SymbolClassNotDisplayObject,          TypeError,             "Class %1 must inherit from DisplayObject to link to a symbol.") \
  X(2023, RootClassNotSprite,                   TypeError,             "Class %1 must inherit from Sprite to link to the root.") \
  X(2024, ChildOfItself,                        ArgumentError,         "An object cannot be added as a child of itself.") \
  X(2025, NotAChild,                            ArgumentError,         "The supplied DisplayObject must be a child of the caller.") \
  X(2026, NavigateFailed,                       IOError,               "An error occurred navigating to the URL %1.") \
  X(2027, NegativeParameter,                    RangeError,            "Parameter %1 must be a non-negative number; got %2.") \
  X(2028, LocalFileToInternet,                  SecurityError,         "Local-with-filesystem SWF file %1 cannot access Internet URL %2.") \
  X(2029, UrlStreamNotOpen,                     IOError,               "This URLStream object does not have a stream opened.") \
  X(2030, EndOfFileEncountered,                 EOFError,              "End of file was encountered.") \
  X(2031, SocketFailure,                        IOError,               "Socket Error.") \
  X(2032, StreamFailure,                        IOError,               "Stream Error.") \
  X(2033, KeyGenerationFailed,                  Error,                 "Key Generation Failed.") \
  X(2034, InvalidDigestSupplied,                ArgumentError,         "An invalid digest was supplied.") \
  X(2035, UrlNotFound,                          IOError,               "URL Not Found.") \
  X(2036, LoadNeverCompleted,                   IOError,               "Load Never Completed.") \
  X(2037, CallOutOfSequence,                    IllegalOperationError, "Functions called in incorrect sequence, or earlier call was unsuccessful.") \
  X(2038, FileIo,                               IOError,               "File I/O Error.") \
  X(2039, InvalidRemoteProtocol,                ArgumentError,         "Invalid remote URL protocol. The remote URL protocol must be HTTP or HTTPS.") \
  X(2041, OneBrowseSession,                     IllegalOperationError, "Only one file browsing session may be performed at a time.") \
  X(2042, DigestNotValid,                       Error,                 "The digest is not valid.") \
  X(2044, UnhandledEvent,                       Error,                 "Unhandled %1:.") \
  X(2046, InvalidSignature,                     Error,                 "The loaded file did not have a valid signature.") \
  X(2047, SandboxAccess,                        SecurityError,         "Security sandbox violation: %1: %2 cannot access %3.") \
  X(2048, SandboxLoadData,                      SecurityError,         "Security sandbox violation: %1 cannot load data from %2.") \
  X(2049, SandboxUploadData,                    SecurityError,         "Security sandbox violation: %1 cannot upload data to %2.") \
  X(2051, SandboxEvaluate,                      SecurityError,         "Security sandbox violation: %1 cannot evaluate scripting expressions.") \
  X(2052, ExternalInterfaceStringsOnly,         ArgumentError,         "Only String arguments are permitted for this ExternalInterface call.") \
  X(2053, SandboxClearInterval,                 SecurityError,         "Security sandbox violation: %1 cannot clear an interval timer set by %2.") \
  X(2054, ExactSettingsLocked,                  SecurityError,         "The value of Security.exactSettings cannot be changed after it has been used.") \
  X(2055, PrintJobStart,                        Error,                 "The print job could not be started.") \
  X(2056, PrintJobSend,                         Error,                 "The print job could not be sent to the printer.") \
  X(2057, PrintJobAddPage,                      Error,                 "The page could not be added to the print job.") \
  X(2058, DecompressionFailed,                  IOError,               "There was an error decompressing the data.") \
  X(2060, SandboxExternalInterface,             SecurityError,         "Security sandbox violation: ExternalInterface caller %1 cannot access %2.") \
  X(2063, ImeCommandFailed,                     Error,                 "Error attempting to execute IME command.") \
  X(2065, FocusNotAllowed,                      Error,                 "The focus cannot be set for this target.") \
  X(2066, TimerDelayOutOfRange,                 RangeError,            "The Timer delay specified is out of range.") \
  X(2067, ExternalInterfaceUnavailable,         Error,                 "The ExternalInterface is not available in this container. ExternalInterface requires Internet Explorer ActiveX, Firefox, Mozilla 1.7.5 and greater, or other browsers that support NPRuntime.") \
  X(2068, InvalidSound,                         ArgumentError,         "Invalid sound.") \
  X(2069, LoaderMethodUnsupported,              IllegalOperationError, "The Loader class does not implement this method.") \
  X(2070, SandboxStage,                         SecurityError,         "Security sandbox violation: caller %1 cannot access Stage owned by %2.") \
  X(2071, StageMemberUnsupported,               IllegalOperationError, "The Stage class does not implement this property or method.") \
  X(2073, SaveApplicationFailed,                Error,                 "There was a problem saving the application to disk.") \
  X(2074, StageTooSmall,                        Error,                 "The stage is too small to fit the download ui.") \
  X(2075, DownloadInvalid,                      Error,                 "The downloaded file is invalid.") \
  X(2077, FilterParametersInvalid,              ArgumentError,         "This filter operation cannot be performed with the specified input parameters.") \
  X(2078, TimelineNameReadOnly,                 IllegalOperationError, "The name property of a Timeline-placed object cannot be modified.") \
  X(2079, BitmapClassWithoutBits,               ArgumentError,         "Classes derived from Bitmap can only be associated with defineBits characters (bitmaps).") \
  X(2082, AlreadyConnected,                     ArgumentError,         "Connect failed because the object is already connected.") \
  X(2083, NotConnected,                         ArgumentError,         "Close failed because the object is not connected.") \
  X(2084, AmfArgumentsTooLarge,                 ArgumentError,         "The AMF encoding of the arguments cannot exceed 40K.") \
  X(2085, EmptyStringParameter,                 ArgumentError,         "Parameter %1 must be non-empty string.") \
  X(2086, FileReferenceProhibited,              SecurityError,         "A setting in the mms.cfg file prohibits this FileReference request.") \
  X(2087, ProhibitedFileName,                   ArgumentError,         "The FileReference.download() file name contains prohibited characters.") \
  X(2088, ProxyGetProperty,                     IllegalOperationError, "The Proxy class does not implement getProperty. It must be overridden by a subclass.") \
  X(2089, ProxySetProperty,                     IllegalOperationError, "The Proxy class does not implement setProperty. It must be overridden by a subclass.") \
  X(2090, ProxyCallProperty,                    IllegalOperationError, "The Proxy class does not implement callProperty. It must be overridden by a subclass.") \
  X(2091, ProxyHasProperty,                     IllegalOperationError, "The Proxy class does not implement hasProperty. It must be overridden by a subclass.") \
  X(2092, ProxyDeleteProperty,                  IllegalOperationError, "The Proxy class does not implement deleteProperty. It must be overridden by a subclass.") \
  X(2093, ProxyGetDescendants,                  IllegalOperationError, "The Proxy class does not implement getDescendants. It must be overridden by a subclass.") \
  X(2094, EventDispatchRecursion,               Error,                 "Event dispatch recursion overflow.") \
  X(2095, CallbackFailed,                       Error,                 "%1 was unable to invoke callback %2.") \
  X(2096, HeaderNotAllowed,                     ArgumentError,         "The HTTP request header %1 cannot be set via ActionScript.") \
  X(2097, FileFilterFormat,                     ArgumentError,         "The FileFilter Array is not in the correct format.") \
  X(2098, NotASwf,                              Error,                 "The loading object is not a .swf file, you cannot request SWF properties from it.") \
  X(2099, NotSufficientlyLoaded,                Error,                 "The loading object is not sufficiently loaded to provide this information.") \
  X(2100, LoadBytesEmpty,                       ArgumentError,         "The ByteArray parameter in Loader.loadBytes() must have length greater than 0.") \
  X(2101, UrlVariablesNotEncoded,               Error,                 "The String passed to URLVariables.decode() must be a URL-encoded query string containing name/value pairs.") \
  X(2102, BeforeNodeNotChild,                   ArgumentError,         "The before XMLNode parameter must be a child of the caller.") \
  X(2103, XmlNodeRecursion,                     Error,                 "XML recursion failure: new child would create infinite loop.") \
  X(2105, ProxyNextNameIndex,                   IllegalOperationError, "The Proxy class does not implement nextNameIndex. It must be overridden by a subclass.") \
  X(2106, ProxyNextName,                        IllegalOperationError, "The Proxy class does not implement nextName. It must be overridden by a subclass.") \
  X(2107, ProxyNextValue,                       IllegalOperationError, "The Proxy class does not implement nextValue. It must be overridden by a subclass.") \
  X(2108, SceneNotFound,                        ArgumentError,         "Scene %1 was not found.") \
  X(2109, FrameLabelNotFound,                   ArgumentError,         "Frame label %1 not found in scene %2.") \
  X(2112, DisallowedApplicationDomain,          SecurityError,         "Provided parameter LoaderContext.ApplicationDomain is from a disallowed domain.") \
  X(2113, DisallowedSecurityDomain,             SecurityError,         "Provided parameter LoaderContext.SecurityDomain is from a disallowed domain.") \
  X(2114, ParameterMustBeNull,                  ArgumentError,         "Parameter %1 must be null.") \
  X(2115, ParameterMustBeFalse,                 ArgumentError,         "Parameter %1 must be false.") \
  X(2116, ParameterMustBeTrue,                  ArgumentError,         "Parameter %1 must be true.") \
  X(2118, LoaderInfoMethodUnsupported,          IllegalOperationError, "The LoaderInfo class does not implement this method.") \
  X(2119, SandboxApplicationDomain,             SecurityError,         "Security sandbox violation: caller %1 cannot access LoaderInfo.applicationDomain owned by %2.") \
  X(2121, SandboxAccessAllowDomain,             SecurityError,         "Security sandbox violation: %1: %2 cannot access %3. This may be worked around by calling Security.allowDomain.") \
  X(2122, SandboxAccessPolicyFlag,              SecurityError,         "Security sandbox violation: %1: %2 cannot access %3. A policy file is required, but the checkPolicyFile flag was not set when this media was loaded.") \
  X(2123, SandboxAccessNoPolicy,                SecurityError,         "Security sandbox violation: %1: %2 cannot access %3. No policy files granted access.") \
  X(2124, UnknownFileType,                      Error,                 "Loaded file is an unknown type.") \
  X(2125, SandboxCrossVmLibrary,                SecurityError,         "Security sandbox violation: %1 cannot use Runtime Shared Library %2 because crossing the boundary between ActionScript 3.0 and ActionScript 1.0/2.0 objects is not allowed.") \
  X(2126, NetConnectionNotConnected,            ArgumentError,         "NetConnection object must be connected.") \
  X(2127, PostDataByteArray,                    Error,                 "FileReference POST data cannot be type ByteArray.") \
  X(2129, ConnectionFailed,                     IOError,               "Connection to %1 failed.") \
  X(2130, FlushFailed,                          Error,                 "Unable to flush SharedObject.") \
  X(2131, DefinitionNotFound,                   ReferenceError,        "Definition %1 cannot be found.") \
  X(2132, ConnectInNetStatusHandler,            Error,                 "NetConnection.connect cannot be called from a netStatus event handler.") \
  X(2133, CallbackNotRegistered,                ArgumentError,         "Callback %1 is not registered.") \
  X(2134, SharedObjectCreateFailed,             Error,                 "Cannot create SharedObject.") \
  X(2136, InvalidSwfData,                       Error,                 "The SWF file %1 contains invalid data.") \
  X(2137, SandboxNavigateWindow,                SecurityError,         "Security sandbox violation: %1 cannot navigate window %2 within %3 (allowScriptAccess is %4). Attempted URL was %5.") \
  X(2138, RichTextXml,                          Error,                 "Rich text XML could not be parsed.") \
  X(2139, SharedObjectConnect,                  Error,                 "SharedObject could not connect.") \
  X(2140, SandboxLocalLoad,                     SecurityError,         "Security sandbox violation: %1 cannot load %2. Local-with-filesystem and local-with-networking SWF files cannot load each other.") \
  X(2141, OnePrintJob,                          IllegalOperationError, "Only one PrintJob may be in use at a time.") \
  X(2142, SandboxLocalSecurityDomain,           SecurityError,         "Security sandbox violation: local SWF files cannot use the LoaderContext.securityDomain property. %1 was attempting to load %2.") \
  X(2145, RequestHeadersTooLong,                ArgumentError,         "Cumulative length of requestHeaders must be less than 8192 characters.") \
  X(2147, ForbiddenProtocol,                    SecurityError,         "Forbidden protocol in URL %1.") \
  X(2148, SandboxLocalResource,                 SecurityError,         "SWF file %1 cannot access local resource %2. Only local-with-filesystem and trusted local SWF files may access local resources.") \
  X(2149, SandboxFsCommand,                     SecurityError,         "Security sandbox violation: %1 cannot make fscommand calls to %2 (allowScriptAccess is %3).") \
  X(2150, ChildOfDescendant,                    ArgumentError,         "An object cannot be added as a child to one of it's children (or children's children, etc.).") \
  X(2151, FullScreenWithSettings,               SecurityError,         "You cannot enter full screen mode when the settings dialog is visible.") \
  X(2152, FullScreenNotAllowed,                 SecurityError,         "Full screen mode is not allowed.") \
  X(2154, NetStreamInvalid,                     Error,                 "The NetStream Object is invalid.  This may be due to a failed NetConnection.") \
  X(2156, PortNotAllowed,                       SecurityError,         "Port %1 may not be accessed using protocol %2. Calling SWF was %3.") \
  X(2157, AsfunctionForNetworking,              SecurityError,         "Rejecting URL %1 because the 'asfunction:' protocol may only be used for link targets, not for networking APIs.") \
  X(2158, NetConnectionInvalid,                 Error,                 "The NetConnection Object is invalid.  This may be due to a dropped NetConnection.") \
  X(2162, ShaderOutputIncompatible,             ArgumentError,         "The Shader output type is not compatible for this operation.") \
  X(2163, ShaderInputIncompatible,              ArgumentError,         "The Shader input type %1 is not compatible for this operation.") \
  X(2164, ShaderInputMissing,                   ArgumentError,         "The Shader input %1 is missing or an unsupported type.") \
  X(2165, ShaderInputTooShort,                  ArgumentError,         "The Shader input %1 does not have enough data.") \
  X(2167, ShaderOutputCount,                    ArgumentError,         "The Shader does not have the required number of outputs for this operation.") \
  X(2169, BrowserScriptingMethod,               SecurityError,         "The method %1 may not be used for browser scripting.  The URL %2 requested by %3 is being ignored.  If you intend to call browser script, use navigateToURL instead.") \
  X(2170, SandboxHttpHeaders,                   SecurityError,         "Security sandbox violation: %1 cannot send HTTP headers to %2.") \
  X(2171, ShaderWithoutCode,                    ArgumentError,         "The Shader object contains no byte code to execute.") \
  X(2172, ShaderJobRunning,                     IllegalOperationError, "The ShaderJob is already running or finished.") \
  X(2173, ExternalizableAlias,                  Error,                 "Unable to read object in stream.  The class %1 does not implement flash.utils.IExternalizable but is aliased to an externalizable class.") \
  X(2174, FileReferenceBusy,                    IllegalOperationError, "Only one download, upload, load or save operation can be active at a time on each FileReference.") \
  X(2175, TextBlockNullElementFormat,           Error,                 "One or more elements of the content of the TextBlock has a null ElementFormat.") \
  X(2176, NeedsUserInteraction,                 SecurityError,         "Certain actions, such as those that display a pop-up window, may only be invoked upon user interaction, for example by a mouse click or button press.") \
  X(2177, NotASubclass,                         ArgumentError,         "The class %1 must be a subclass of %2.") \
  X(2178, UseGeneralClipboard,                  IllegalOperationError, "The Clipboard.generalClipboard object must be used instead of creating a new Clipboard.") \
  X(2179, ClipboardReadOutsidePaste,            SecurityError,         "The Clipboard.generalClipboard object may only be read while processing a flash.events.Event.PASTE event.") \
  X(2180, MoveAvm1Content,                      IllegalOperationError, "It is illegal to move AVM1 content (AS1 or AS2) to a different part of the displayList when it has been loaded into AVM2 (AS3) content.") \
  X(2181, TextLineMemberUnsupported,            IllegalOperationError, "The TextLine class does not implement this property or method.") \
  X(2182, InvalidFieldOfView,                   ArgumentError,         "Invalid fieldOfView value.  The value must be greater than 0 and less than 180.") \
  X(2184, ElementFormatLocked,                  IllegalOperationError, "The ElementFormat object is locked and cannot be modified.") \
  X(2185, FontDescriptionLocked,                IllegalOperationError, "The FontDescription object is locked and cannot be modified.") \
  X(2186, InvalidFocalLength,                   ArgumentError,         "Invalid focalLength %1.") \
  X(2187, MatrixNotInvertible,                  ArgumentError,         "Invalid raw matrix. Matrix must be invertible.") \
  X(2189, Matrix3DShared,                       ArgumentError,         "A Matrix3D can not be assigned to more than one DisplayObject.") \
  X(2190, ContentDispositionAttachment,         SecurityError,         "The attempted load of %1 failed as it had a Content-Disposition of attachment set.") \
  X(2191, ClipboardWriteOutsideInteraction,     SecurityError,         "The Clipboard.generalClipboard object may only be written to as the result of user interaction, for example by a mouse click or button press.") \
  X(2192, UnpairedSurrogate,                    Error,                 "An unpaired Unicode surrogate was encountered in the input.") \
  X(2194, ParameterIsLoader,                    ArgumentError,         "Parameter %1 cannot be a Loader.") \
  X(2195, LoaderCalled,                         Error,                 "Error thrown as Loader called %1.") \
  X(2196, ParameterStringValuesOnly,            ArgumentError,         "Parameter %1 must be an Object with only String values.") \
  X(2201, UpdateTypeUnsupported,                Error,                 "The requested update type is not supported on this operating system.") \
  X(2202, OneUpdaterAction,                     IllegalOperationError, "Only one SystemUpdater action is allowed at a time.") \
  X(2203, UpdaterActionFailed,                  Error,                 "The requested SystemUpdater action cannot be completed.") \
  X(2204, CancelWhileAwaitingUser,              IllegalOperationError, "This operation cannot be canceled because it is waiting for user interaction.") \
  X(2205, InvalidUpdateType,                    ArgumentError,         "Invalid update type %1.") \
  X(3000, IllegalPathName,                      IOError,               "Illegal path name.") \
  X(3001, FileAccessDenied,                     IOError,               "File or directory access denied.") \
  X(3002, FileExists,                           IOError,               "File or directory exists.") \
  X(3003, FileDoesNotExist,                     IOError,               "File or directory does not exist.") \
  X(3004, InsufficientFileSpace,                IOError,               "Insufficient file space.") \
  X(3005, InsufficientSystemResources,          IOError,               "Insufficient system resources.") \
  X(3006, NotAFile,                             IOError,               "Not a file.") \
  X(3007, NotADirectory,                        IOError,               "Not a directory.") \
  X(3008, ReadOnlyMedia,                        IOError,               "Read-only or write-protected media.") \
  X(3009, MoveAcrossDevices,                    IOError,               "Cannot move file or directory to a different device.") \
  X(3010, DirectoryNotEmpty,                    IOError,               "Directory is not empty.") \
  X(3011, DestinationExists,                    IOError,               "Move or copy destination already exists.") \
  X(3012, CannotDeleteFile,                     IOError,               "Cannot delete file or directory.") \
  X(3013, FileInUse,                            IOError,               "File or directory is in use.") \
  X(3014, OverwriteContainingDirectory,         IOError,               "Cannot copy or move a file or directory to overwrite a containing directory.") \
  X(3016, NoApplicationForFile,                 Error,                 "No application was found that can open this file.") \
  X(3104, SqlConnectionNotOpen,                 Error,                 "A SQLConnection must be open to perform this operation.") \
  X(3105, SqlNoOpenTransaction,                 Error,                 "Operation is only allowed if a connection has an open transaction.") \
  X(3108, SqlTextNotSet,                        Error,                 "Operation is not permitted when the SQLStatement.text property is not set.") \
  X(3109, SqlConnectionNotSet,                  Error,                 "Operation is not permitted when the SQLStatement.sqlConnection property is not set.") \
  X(3110, SqlStatementExecuting,                Error,                 "Operation cannot be performed while SQLStatement.executing is true.") \
  X(3111, SqlInvalidSchemaType,                 ArgumentError,         "An invalid schema type was specified.") \
  X(3112, SqlInvalidLockType,                   ArgumentError,         "An invalid transaction lock type was specified.") \
  X(3113, SqlNotAFile,                          ArgumentError,         "Reference specified is not of type File.") \
  X(3114, SqlInvalidOpenMode,                   ArgumentError,         "An invalid open mode was specified.") \
  X(3115, SqlError,                             Error,                 "SQL Error.") \
  X(3116, SqlInternalLogic,                     Error,                 "An internal logic error occurred.") \
  X(3117, SqlAccessDenied,                      Error,                 "Access permission denied.") \
  X(3118, SqlAborted,                           Error,                 "Operation aborted.") \
  X(3119, SqlDatabaseLocked,                    Error,                 "Database file is currently locked.") \
  X(3120, SqlTableLocked,                       Error,                 "Table is locked.") \
  X(3121, SqlOutOfMemory,                       Error,                 "Out of memory.") \
  X(3122, SqlReadOnlyDatabase,                  Error,                 "Attempt to write a readonly database.") \
  X(3123, SqlMalformedImage,                    Error,                 "Database disk image is malformed.") \
  X(3124, SqlDatabaseFull,                      Error,                 "Insertion failed due to database full.") \
  X(3125, SqlCannotOpen,                        Error,                 "Unable to open the database file.") \
  X(3126, SqlLockProtocol,                      Error,                 "Database lock protocol error.") \
  X(3127, SqlSchemaChanged,                     Error,                 "Database schema changed.") \
  X(3128, SqlRowTooBig,                         Error,                 "Too much data for one row of a table.") \
  X(3129, SqlConstraintViolation,               Error,                 "Abort due to constraint violation.") \
  X(3130, SqlTypeMismatch,                      Error,                 "Data type mismatch.") \
  X(3131, SqlInternalError,                     Error,                 "An internal error occurred.") \
  X(3132, SqlFeatureUnsupported,                Error,                 "Feature not supported on this operating system.") \
  X(3133, SqlAuthorizationDenied,               Error,                 "Authorization denied.") \
  X(3134, SqlAuxiliaryFormat,                   Error,                 "Auxiliary database format error.") \
  X(3135, SqlParameterIndexOutOfRange,          RangeError,            "An index specified for a parameter was out of range.") \
  X(3136, SqlNotADatabase,                      Error,                 "File opened is not a database file.") \
  X(3137, SqlInvalidPageSize,                   Error,                 "The page size specified was not valid for this operation.") \
  X(3138, SqlInvalidKeySize,                    Error,                 "The encryption key size specified was not valid for this operation. Keys must be exactly 16 bytes in length") \
  X(3139, SqlConfigurationUnsupported,          Error,                 "The requested database configuration is not supported.") \
  X(3200, WindowClosed,                         IllegalOperationError, "Cannot perform operation on closed window.") \
  X(3205, ApplicationSandboxOnly,               SecurityError,         "Only application-sandbox content can access this feature.") \
  X(3206, SetLoaderInfoProperty,                SecurityError,         "Caller %1 cannot set LoaderInfo property %2.") \
  X(3207, NotFromApplicationSandbox,            SecurityError,         "Application-sandbox content cannot access this feature.") \
  X(3208, InvalidClipboard,                     IllegalOperationError, "Attempt to access invalid clipboard.") \
  X(3209, DeadClipboard,                        IllegalOperationError, "Attempt to access dead clipboard.") \
  X(3210, UnloadedJavaScriptObject,             Error,                 "The application attempted to reference a JavaScript object in a HTML page that is no longer loaded.") \
  X(3211, FilePromiseError,                     IOError,               "Drag and Drop File Promise error: %1") \
  X(3212, ProcessNotRunning,                    IllegalOperationError, "Cannot perform operation on a NativeProcess that is not running.") \
  X(3213, ProcessAlreadyRunning,                IllegalOperationError, "Cannot perform operation on a NativeProcess that is already running.") \
  X(3214, InvalidExecutable,                    ArgumentError,         "NativeProcessStartupInfo.executable does not specify a valid executable file.") \
  X(3215, InvalidWorkingDirectory,              ArgumentError,         "NativeProcessStartupInfo.workingDirectory does not specify a valid directory.") \
  X(3216, ProcessReadOutput,                    IOError,               "Error while reading data from NativeProcess.standardOutput.") \
  X(3217, ProcessReadError,                     IOError,               "Error while reading data from NativeProcess.standardError.") \
  X(3218, ProcessWriteInput,                    IOError,               "Error while writing data to NativeProcess.standardInput.") \
  X(3219, ProcessStartFailed,                   Error,                 "The NativeProcess could not be started. '%1'") \
  X(3220, ActionNotAllowed,                     SecurityError,         "Action '%1' not allowed in current security context '%2'.") \
  X(3223, DnsLookupFailed,                      Error,                 "DNS lookup error: platform error %1") \
  X(3224, SocketMessageTooLong,                 IOError,               "Socket message too long") \
  X(3225, SendWhileConnected,                   IllegalOperationError, "Cannot send data to a location when connected.") \
  X(3226, CodeImportNotAllowed,                 SecurityError,         "Cannot import a SWF file when LoaderContext.allowCodeImport is false.") \
  X(3227, LaunchFromBackground,                 Error,                 "Cannot launch another application from background.") \
  X(3228, StageWebViewLoad,                     Error,                 "StageWebView encountered an error during the load operation.") \
  X(3230, BrowseUnsupported,                    IllegalOperationError, "The browse operation is unsupported.") \
  X(3400, JavaScriptFailed,                     Error,                 "An error occurred while executing JavaScript code.") \
  X(3401, BridgeNameRegistered,                 SecurityError,         "Security sandbox violation: An object with this name has already been registered from another security domain.") \
  X(3402, BridgeAccess,                         SecurityError,         "Security sandbox violation: Bridge caller %1 cannot access %2.") \
  X(3500, ExtensionMethodMissing,               ArgumentError,         "The extension context does not have a method with the name %1.") \
  X(3501, ExtensionDisposed,                    IllegalOperationError, "The extension context has already been disposed.") \
  X(3502, ExtensionInvalidValue,                Error,                 "The extension returned an invalid value.") \
  X(3503, ExtensionInvalidState,                IllegalOperationError, "The extension was left in an invalid state.") \
  X(3600, NoProgramSet,                         Error,                 "No valid program set.") \
  X(3601, NoIndexBufferSet,                     Error,                 "No valid index buffer set.") \
  X(3602, IndexSanityCheck,                     Error,                 "Sanity check on indices failed.") \
  X(3603, NotEnoughIndices,                     Error,                 "Not enough indices in this buffer.") \
  X(3604, SamplerBindsRenderTarget,             Error,                 "Sampler %1 binds a texture that is also bound for render to texture.") \
  X(3605, SamplerBindsInvalidTexture,           Error,                 "Sampler %1 binds an invalid texture.") \
  X(3606, SamplerFormatMismatch,                Error,                 "Sampler %1 format does not match texture format.") \
  X(3607, StreamSetNotUsed,                     Error,                 "Stream %1 is set but not used by the current vertex program.") \
  X(3608, StreamInvalid,                        Error,                 "Stream %1 is invalid.") \
  X(3609, StreamTooFewVertices,                 Error,                 "Stream %1 does not have enough vertices.") \
  X(3610, StreamOffsetOutOfBounds,              Error,                 "Stream %1 vertex offset is out of bounds") \
  X(3611, StreamReadNotSet,                     Error,                 "Stream %1 is read by the current vertex program but not set.") \
  X(3612, ProgramNotLittleEndian,               ArgumentError,         "Programs must be in little endian format.") \
  X(3615, AgalProgramTooShort,                  ArgumentError,         "AGAL validation failed: Program size below minimum length for %1 program.") \
  X(3620, AgalInvalidOpcode,                    Error,                 "AGAL validation failed: Invalid opcode, value out of range: %2 at token %3 of %1 program.") \
  X(3638, AgalSamplerAsSource,                  Error,                 "AGAL validation failed: Sampler register only allowed as second operand in texture instructions for %2 at token %3 of %1 program.") \
  X(3639, AgalIndirectOutsideVertex,            Error,                 "AGAL validation failed: Indirect addressing only allowed in vertex programs for %2 at token %3 of %1 program.") \
  X(3640, AgalIndirectIntoNonConstant,          Error,                 "AGAL validation failed: Indirect addressing only allowed into constant registers for %2 at token %3 of %1 program.") \
  X(3646, AgalReadOutputRegister,               Error,                 "AGAL validation failed: Can not read from output register for %2 at token %3 of %1 program.") \
  X(3649, AgalWriteSamplerRegister,             Error,                 "AGAL validation failed: Sampler registers can not be written to for %2 at token %3 of %1 program.") \
  X(3651, AgalWriteAttributeRegister,           Error,                 "AGAL validation failed: Attribute registers can not be written to for %2 at token %3 of %1 program.") \
  X(3652, AgalWriteConstantRegister,            Error,                 "AGAL validation failed: Constant registers can not be written to for %2 at token %3 of %1 program.") \
  X(3669, BadInputSize,                         Error,                 "Bad input size.") \
  X(3670, BufferTooBig,                         ArgumentError,         "Buffer too big.") \
  X(3671, BufferHasZeroSize,                    ArgumentError,         "Buffer has zero size.") \
  X(3691, ResourceLimitExceeded,                Error,                 "Resource limit for this resource type exceeded.") \
  X(3692, BuffersNotCleared,                    Error,                 "All buffers need to be cleared every frame before drawing.") \
  X(3694, ObjectDisposed,                       Error,                 "The object was disposed by an earlier call of dispose() on it.") \
  X(3696, AgalSamplerMismatch,                  Error,                 "AGAL validation failed: Second use of sampler register needs to specify the exact same properties. At token %3 of %1 program.") \
  X(3702, Context3DNotAvailable,                Error,                 "Context3D not available.") \
  X(3709, DepthAndStencilMismatch,              Error,                 "The depthAndStencil flag in the application descriptor must match the enableDepthAndStencil Boolean passed to configureBackBuffer on the Context3D object.") \
  X(3749, AgalDepthOutputOutOfBounds,           Error,                 "AGAL validation failed: Depth output register index out of bounds for %2 at token %3 of %1 program.") \
  X(3768, Stage3DInBackground,                  Error,                 "The Stage3D API may not be used during background execution on this operating system.") \
  X(3771, TextureSurfaceSelector2D,             ArgumentError,         "2D textures need to have surfaceSelector = 0.") \
  X(3772, TextureSurfaceSelectorCube,           ArgumentError,         "Cube textures need to have surfaceSelector [0..5].") \
  X(3773, TextureSurfaceSelectorRectangle,      ArgumentError,         "Rectangle textures need to have surfaceSelector = 0.") \
  X(3780, BackbufferWidthOutOfRange,            Error,                 "Requested width of backbuffer is not in allowed range %1 to %2.") \
  X(3781, BackbufferHeightOutOfRange,           Error,                 "Requested height of backbuffer is not in allowed range %1 to %2.") \
  X(3783, StageAsChild,                         ArgumentError,         "A Stage object cannot be added as the child of another object.")
// clang-format on

namespace kestrune::avm2 {

// The values are the public error numbers themselves, not positions in the table, so
// ErrorId::NullReference is 1009 and inserting a row leaves the other enumerators unchanged.
// Sixteen bits hold up to 65535, and the highest row is 3783. A number without a row, such as
// 1036, has no enumerator. The fixed underlying type still lets a cast produce an ErrorId with
// that number, so holding an ErrorId does not by itself prove that a row exists. Renaming a row
// breaks the code that raises it by name, while changing its number changes what scripts see.
enum class ErrorId : std::uint16_t {
// Keeps two of the four columns: the row for 1125 becomes "IndexOutOfRange = 1125,". The class and
// text are dropped unread, so a misspelt class name in a row passes this expansion and fails only
// in one that uses that column. The parameter list must match the row layout, so adding a column
// to the table means changing this macro and the other macros passed to it. Commas inside the
// quoted texts are harmless, because the preprocessor treats a string literal as a single token.
#define OSTREL_AVM2_ERROR_ID(id, name, cls, text) name = id,
  // Two rows with the same name fail to compile here, but two rows with the same number do not:
  // C++ allows enumerators of equal value, so a copied row whose id was left unchanged goes
  // unnoticed at this point. The comma after the last enumerator is allowed. The table is one
  // logical line joined by backslashes, so a new last row needs a backslash added to the row
  // before it, and a "//" comment within the table would swallow the rows after it. Only the
  // helper macro is undefined below; the table stays defined for those who include this header.
  OSTREL_AVM2_ERRORS(OSTREL_AVM2_ERROR_ID)
#undef OSTREL_AVM2_ERROR_ID
};

// A scoped enumeration does not convert to an integer implicitly, so this is the named way to
// reach functions that take a plain id, such as message_template and format_error. Going from 16
// to 32 bits loses nothing: ErrorId::IndexOutOfRange gives 1125, and format_error with the
// arguments 5 and 3 then yields "Error #1125: The index 5 is out of range 3." No lookup takes
// place, so a value cast from a number without a row comes back as that same number. Being
// constexpr, it can also be used in constant expressions.
inline constexpr std::uint32_t error_number(ErrorId id) { return static_cast<std::uint32_t>(id); }

// The class an id is raised with, from its row.
ErrorClassRole error_class(ErrorId id);

}  // namespace kestrune::avm2
