// The standard run-time error messages, by id. The ids with a message are the
// ranges below; every id listed in the text table has its standard text, and
// the others of the ranges read "Error #<id>" until their text is added here
// (one line each).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/avm2/error_messages.hpp"

namespace kestrune::avm2::error_messages {

namespace {

struct IdRange {
  std::uint16_t first, last;
};

// Every id that has a message, as inclusive ranges (705 ids).
constexpr IdRange kIdRanges[] = {
    {1000, 1035}, {1037, 1047}, {1049, 1054}, {1056, 1061}, {1063, 1098}, {1100, 1104}, {1107, 1129},
    {1131, 1132}, {1500, 1508}, {1510, 1521}, {2000, 2015}, {2017, 2039}, {2041, 2042}, {2044, 2044},
    {2046, 2049}, {2051, 2063}, {2065, 2071}, {2073, 2075}, {2077, 2079}, {2082, 2103}, {2105, 2116},
    {2118, 2119}, {2121, 2127}, {2129, 2134}, {2136, 2196}, {2200, 2205}, {2500, 2502}, {3000, 3016},
    {3100, 3141}, {3143, 3143}, {3200, 3230}, {3300, 3370}, {3400, 3402}, {3500, 3503}, {3600, 3732},
    {3735, 3792}, {3800, 3807},
};

struct Text {
  std::uint16_t id;
  std::string_view text;
};

// clang-format off
constexpr Text kTexts[] = {
  {1000, "The system is out of memory."},
  {1001, "The method %1 is not implemented."},
  {1002, "Number.toPrecision has a range of 1 to 21. Number.toFixed and Number.toExponential have a range of 0 to 20. Specified value is not within expected range."},
  {1003, "The radix argument must be between 2 and 36; got %1."},
  {1004, "Method %1 was invoked on an incompatible object."},
  {1005, "Array index is not a positive integer (%1)."},
  {1006, "%1 is not a function."},
  {1007, "Instantiation attempted on a non-constructor."},
  {1008, "%1 is ambiguous; Found more than one matching binding."},
  {1009, "Cannot access a property or method of a null object reference."},
  {1010, "A term is undefined and has no properties."},
  {1011, "Method %1 contained illegal opcode %2 at offset %3."},
  {1012, "The last instruction exceeded code size."},
  {1013, "Cannot call OP_findproperty when scopeDepth is 0."},
  {1014, "Class %1 could not be found."},
  {1015, "Method %1 cannot set default xml namespace"},
  {1016, "Descendants operator (..) not supported on type %1."},
  {1017, "Scope stack overflow occurred."},
  {1018, "Scope stack underflow occurred."},
  {1019, "Getscopeobject %1 is out of bounds."},
  {1020, "Code cannot fall off the end of a method."},
  {1021, "At least one branch target was not on a valid instruction in the method."},
  {1022, "Type void may only be used as a function return type."},
  {1023, "Stack overflow occurred."},
  {1024, "Stack underflow occurred."},
  {1025, "An invalid register %1 was accessed."},
  {1026, "Slot %1 exceeds slotCount=%2 of %3."},
  {1027, "Method_info %1 exceeds method_count=%2."},
  {1028, "Disp_id %1 exceeds max_disp_id=%2 of %3."},
  {1029, "Disp_id %1 is undefined on %2."},
  {1030, "Stack depth is unbalanced. %1 != %2."},
  {1031, "Scope depth is unbalanced. %1 != %2."},
  {1032, "Cpool index %1 is out of range %2."},
  {1033, "Cpool entry %1 is wrong type."},
  {1034, "Type Coercion failed: cannot convert %1 to %2."},
  {1035, "Illegal super expression found in method %1."},
  {1037, "Cannot assign to a method %1 on %2."},
  {1038, "%1 is already defined."},
  {1039, "Cannot verify method until it is referenced."},
  {1040, "The right-hand side of instanceof must be a class or function."},
  {1041, "The right-hand side of operator must be a class."},
  {1042, "Not an ABC file.  major_version=%1 minor_version=%2."},
  {1043, "Invalid code_length=%1."},
  {1044, "MethodInfo-%1 unsupported flags=%2."},
  {1045, "Unsupported traits kind=%1."},
  {1046, "MethodInfo-%1 referenced before definition."},
  {1047, "No entry point was found."},
  {1049, "Prototype objects must be vanilla Objects."},
  {1050, "Cannot convert %1 to primitive."},
  {1051, "Illegal early binding access to %1."},
  {1052, "Invalid URI passed to %1 function."},
  {1053, "Illegal override of %1 in %2."},
  {1054, "Illegal range or target offsets in exception handler."},
  {1056, "Cannot create property %1 on %2."},
  {1057, "%1 can only contain methods."},
  {1058, "Illegal operand type: %1 must be %2."},
  {1059, "ClassInfo-%1 is referenced before definition."},
  {1060, "ClassInfo %1 exceeds class_count=%2."},
  {1061, "The value %1 cannot be converted to %2 without losing precision."},
  {1063, "Argument count mismatch on %1. Expected %2, got %3."},
  {1064, "Cannot call method %1 as constructor."},
  {1065, "Variable %1 is not defined."},
  {1066, "The form function('function body') is not supported."},
  {1067, "Native method %1 has illegal method body."},
  {1068, "%1 and %2 cannot be reconciled."},
  {1069, "Property %1 not found on %2 and there is no default value."},
  {1070, "Method %1 not found on %2"},
  {1071, "Function %1 has already been bound to %2."},
  {1072, "Disp_id 0 is illegal."},
  {1073, "Non-override method %1 replaced because of duplicate disp_id %2."},
  {1074, "Illegal write to read-only property %1 on %2."},
  {1075, "Math is not a function."},
  {1076, "Math is not a constructor."},
  {1077, "Illegal read of write-only property %1 on %2."},
  {1078, "Illegal opcode/multiname combination: %1<%2>."},
  {1079, "Native methods are not allowed in loaded code."},
  {1080, "Illegal value for namespace."},
  {1081, "Property %1 not found on %2 and there is no default value."},
  {1082, "No default namespace has been set."},
  {1083, "The prefix \"%1\" for element \"%2\" is not bound."},
  {1084, "Element or attribute (\"%1\") does not match QName production: QName::=(NCName':')?NCName."},
  {1085, "The element type \"%1\" must be terminated by the matching end-tag \"</%2>\"."},
  {1086, "The %1 method only works on lists containing one item."},
  {1087, "Assignment to indexed XML is not allowed."},
  {1088, "The markup in the document following the root element must be well-formed."},
  {1089, "Assignment to lists with more than one item is not supported."},
  {1090, "XML parser failure: element is malformed."},
  {1091, "XML parser failure: Unterminated CDATA section."},
  {1092, "XML parser failure: Unterminated XML declaration."},
  {1093, "XML parser failure: Unterminated DOCTYPE declaration."},
  {1094, "XML parser failure: Unterminated comment."},
  {1095, "XML parser failure: Unterminated attribute."},
  {1096, "XML parser failure: Unterminated element."},
  {1097, "XML parser failure: Unterminated processing instruction."},
  {1098, "Illegal prefix %1 for no namespace."},
  {1100, "Cannot supply flags when constructing one RegExp from another."},
  {1101, "Cannot verify method %1 with unknown scope."},
  {1102, "Illegal default value for type %1."},
  {1103, "Class %1 cannot extend final base class."},
  {1104, "Attribute \"%1\" was already specified for element \"%2\"."},
  {1107, "The ABC data is corrupt, attempt to read out of bounds."},
  {1108, "The OP_newclass opcode was used with the incorrect base class."},
  {1110, "%1 cannot extend %2."},
  {1111, "%1 cannot implement %2."},
  {1112, "Argument count mismatch on class coercion.  Expected 1, got %1."},
  {1113, "OP_newactivation used in method without NEED_ACTIVATION flag."},
  {1115, "%1 is not a constructor."},
  {1116, "second argument to Function.prototype.apply must be an array."},
  {1117, "Invalid XML name: %1."},
  {1118, "Illegal cyclical loop between nodes."},
  {1119, "Delete operator is not supported with operand of type %1."},
  {1120, "Cannot delete property %1 on %2."},
  {1121, "Method %1 has a duplicate method body."},
  {1122, "Interface method %1 has illegal method body."},
  {1123, "Filter operator not supported on type %1."},
  {1124, "OP_hasnext2 requires object and index to be distinct registers."},
  {1125, "The index %1 is out of range %2."},
  {1126, "Cannot change the length of a fixed Vector."},
  {1127, "Type application attempted on a non-parameterized type."},
  {1128, "Incorrect number of type parameters for %1. Expected %2, got %3."},
  {1129, "Cyclic structure cannot be converted to JSON string."},
  {1131, "Replacer argument to JSON stringifier must be an array or a two parameter function."},
  {1132, "Invalid JSON parse input."},
  {1500, "Error occurred opening file %1."},
  {1501, "Error occurred writing to file %1."},
  {1502, "A script has executed for longer than the default timeout period of 15 seconds."},
  {1503, "A script failed to exit after 30 seconds and was terminated."},
  {1504, "End of file."},
  {1505, "The string index %1 is out of bounds; must be in range %2 to %3."},
  {1506, "The specified range is invalid."},
  {1507, "Argument %1 cannot be null."},
  {1508, "The value specified for argument %1 is invalid."},
  {1510, "When the callback argument is a method of a class, the optional this argument must be null."},
  {2000, "No active security context."},
  {2001, "Too few arguments were specified; got %1, %2 expected."},
  {2002, "Operation attempted on invalid socket."},
  {2003, "Invalid socket port number specified."},
  {2004, "One of the parameters is invalid."},
  {2005, "Parameter %1 is of the incorrect type. Should be type %2."},
  {2006, "The supplied index is out of bounds."},
  {2007, "Parameter %1 must be non-null."},
  {2008, "Parameter %1 must be one of the accepted values."},
  {2009, "This method cannot be used on a text field with a style sheet."},
  {2010, "Local-with-filesystem SWF files are not permitted to use sockets."},
  {2011, "Socket connection failed to %1:%2."},
  {2012, "%1 class cannot be instantiated."},
  {2013, "Feature can only be used in Flash Authoring."},
  {2014, "Feature is not available at this time."},
  {2015, "Invalid BitmapData."},
  {2017, "Only trusted local files may cause the Flash Player to exit."},
  {2019, "Depth specified is invalid."},
  {2020, "MovieClips objects with different parents cannot be swapped."},
  {2021, "Object creation failed."},
  {2022, "Class %1 must inherit from DisplayObject to link to a symbol."},
  {2023, "Class %1 must inherit from Sprite to link to the root."},
  {2024, "An object cannot be added as a child of itself."},
  {2025, "The supplied DisplayObject must be a child of the caller."},
  {2026, "An error occurred navigating to the URL %1."},
  {2027, "Parameter %1 must be a non-negative number; got %2."},
  {2028, "Local-with-filesystem SWF file %1 cannot access Internet URL %2."},
  {2029, "This URLStream object does not have a stream opened."},
  {2030, "End of file was encountered."},
  {2031, "Socket Error."},
  {2032, "Stream Error."},
  {2033, "Key Generation Failed."},
  {2034, "An invalid digest was supplied."},
  {2035, "URL Not Found."},
  {2036, "Load Never Completed."},
  {2037, "Functions called in incorrect sequence, or earlier call was unsuccessful."},
  {2038, "File I/O Error."},
  {2039, "Invalid remote URL protocol. The remote URL protocol must be HTTP or HTTPS."},
  {2041, "Only one file browsing session may be performed at a time."},
  {2042, "The digest is not valid."},
  {2044, "Unhandled %1:."},
  {2046, "The loaded file did not have a valid signature."},
  {2047, "Security sandbox violation: %1: %2 cannot access %3."},
  {2048, "Security sandbox violation: %1 cannot load data from %2."},
  {2049, "Security sandbox violation: %1 cannot upload data to %2."},
  {2051, "Security sandbox violation: %1 cannot evaluate scripting expressions."},
  {2052, "Only String arguments are permitted for this ExternalInterface call."},
  {2053, "Security sandbox violation: %1 cannot clear an interval timer set by %2."},
  {2054, "The value of Security.exactSettings cannot be changed after it has been used."},
  {2055, "The print job could not be started."},
  {2056, "The print job could not be sent to the printer."},
  {2057, "The page could not be added to the print job."},
  {2058, "There was an error decompressing the data."},
  {2060, "Security sandbox violation: ExternalInterface caller %1 cannot access %2."},
  {2063, "Error attempting to execute IME command."},
  {2065, "The focus cannot be set for this target."},
  {2066, "The Timer delay specified is out of range."},
  {2067, "The ExternalInterface is not available in this container. ExternalInterface requires Internet Explorer ActiveX, Firefox, Mozilla 1.7.5 and greater, or other browsers that support NPRuntime."},
  {2068, "Invalid sound."},
  {2069, "The Loader class does not implement this method."},
  {2070, "Security sandbox violation: caller %1 cannot access Stage owned by %2."},
  {2071, "The Stage class does not implement this property or method."},
  {2073, "There was a problem saving the application to disk."},
  {2074, "The stage is too small to fit the download ui."},
  {2075, "The downloaded file is invalid."},
  {2077, "This filter operation cannot be performed with the specified input parameters."},
  {2079, "Classes derived from Bitmap can only be associated with defineBits characters (bitmaps)."},
  {2082, "Connect failed because the object is already connected."},
  {2083, "Close failed because the object is not connected."},
  {2084, "The AMF encoding of the arguments cannot exceed 40K."},
  {2085, "Parameter %1 must be non-empty string."},
  {2086, "A setting in the mms.cfg file prohibits this FileReference request."},
  {2087, "The FileReference.download() file name contains prohibited characters."},
  {2088, "The Proxy class does not implement getProperty. It must be overridden by a subclass."},
  {2089, "The Proxy class does not implement setProperty. It must be overridden by a subclass."},
  {2090, "The Proxy class does not implement callProperty. It must be overridden by a subclass."},
  {2091, "The Proxy class does not implement hasProperty. It must be overridden by a subclass."},
  {2092, "The Proxy class does not implement deleteProperty. It must be overridden by a subclass."},
  {2093, "The Proxy class does not implement getDescendants. It must be overridden by a subclass."},
  {2094, "Event dispatch recursion overflow."},
  {2095, "%1 was unable to invoke callback %2."},
  {2096, "The HTTP request header %1 cannot be set via ActionScript."},
  {2097, "The FileFilter Array is not in the correct format."},
  {2098, "The loading object is not a .swf file, you cannot request SWF properties from it."},
  {2099, "The loading object is not sufficiently loaded to provide this information."},
  {2100, "The ByteArray parameter in Loader.loadBytes() must have length greater than 0."},
  {2101, "The String passed to URLVariables.decode() must be a URL-encoded query string containing name/value pairs."},
  {2102, "The before XMLNode parameter must be a child of the caller."},
  {2103, "XML recursion failure: new child would create infinite loop."},
  {2105, "The Proxy class does not implement nextNameIndex. It must be overridden by a subclass."},
  {2106, "The Proxy class does not implement nextName. It must be overridden by a subclass."},
  {2107, "The Proxy class does not implement nextValue. It must be overridden by a subclass."},
  {2108, "Scene %1 was not found."},
  {2109, "Frame label %1 not found in scene %2."},
  {2112, "Provided parameter LoaderContext.ApplicationDomain is from a disallowed domain."},
  {2113, "Provided parameter LoaderContext.SecurityDomain is from a disallowed domain."},
  {2114, "Parameter %1 must be null."},
  {2115, "Parameter %1 must be false."},
  {2116, "Parameter %1 must be true."},
  {2118, "The LoaderInfo class does not implement this method."},
  {2119, "Security sandbox violation: caller %1 cannot access LoaderInfo.applicationDomain owned by %2."},
  {2121, "Security sandbox violation: %1: %2 cannot access %3. This may be worked around by calling Security.allowDomain."},
  {2122, "Security sandbox violation: %1: %2 cannot access %3. A policy file is required, but the checkPolicyFile flag was not set when this media was loaded."},
  {2123, "Security sandbox violation: %1: %2 cannot access %3. No policy files granted access."},
  {2124, "Loaded file is an unknown type."},
  {2125, "Security sandbox violation: %1 cannot use Runtime Shared Library %2 because crossing the boundary between ActionScript 3.0 and ActionScript 1.0/2.0 objects is not allowed."},
  {2126, "NetConnection object must be connected."},
  {2127, "FileReference POST data cannot be type ByteArray."},
  {2129, "Connection to %1 failed."},
  {2130, "Unable to flush SharedObject."},
  {2131, "Definition %1 cannot be found."},
  {2132, "NetConnection.connect cannot be called from a netStatus event handler."},
  {2133, "Callback %1 is not registered."},
  {2134, "Cannot create SharedObject."},
  {2136, "The SWF file %1 contains invalid data."},
  {2137, "Security sandbox violation: %1 cannot navigate window %2 within %3 (allowScriptAccess is %4). Attempted URL was %5."},
  {2138, "Rich text XML could not be parsed."},
  {2139, "SharedObject could not connect."},
  {2140, "Security sandbox violation: %1 cannot load %2. Local-with-filesystem and local-with-networking SWF files cannot load each other."},
  {2141, "Only one PrintJob may be in use at a time."},
  {2142, "Security sandbox violation: local SWF files cannot use the LoaderContext.securityDomain property. %1 was attempting to load %2."},
  {2145, "Cumulative length of requestHeaders must be less than 8192 characters."},
  {2147, "Forbidden protocol in URL %1."},
  {2148, "SWF file %1 cannot access local resource %2. Only local-with-filesystem and trusted local SWF files may access local resources."},
  {2149, "Security sandbox violation: %1 cannot make fscommand calls to %2 (allowScriptAccess is %3)."},
  {2150, "An object cannot be added as a child to one of it's children (or children's children, etc.)."},
  {2151, "You cannot enter full screen mode when the settings dialog is visible."},
  {2152, "Full screen mode is not allowed."},
  {2154, "The NetStream Object is invalid.  This may be due to a failed NetConnection."},
  {2156, "Port %1 may not be accessed using protocol %2. Calling SWF was %3."},
  {2157, "Rejecting URL %1 because the 'asfunction:' protocol may only be used for link targets, not for networking APIs."},
  {2158, "The NetConnection Object is invalid.  This may be due to a dropped NetConnection."},
  {2162, "The Shader output type is not compatible for this operation."},
  {2163, "The Shader input type %1 is not compatible for this operation."},
  {2164, "The Shader input %1 is missing or an unsupported type."},
  {2165, "The Shader input %1 does not have enough data."},
  {2167, "The Shader does not have the required number of outputs for this operation."},
  {2169, "The method %1 may not be used for browser scripting.  The URL %2 requested by %3 is being ignored.  If you intend to call browser script, use navigateToURL instead."},
  {2170, "Security sandbox violation: %1 cannot send HTTP headers to %2."},
  {2171, "The Shader object contains no byte code to execute."},
  {2172, "The ShaderJob is already running or finished."},
  {2173, "Unable to read object in stream.  The class %1 does not implement flash.utils.IExternalizable but is aliased to an externalizable class."},
  {2174, "Only one download, upload, load or save operation can be active at a time on each FileReference."},
  {2176, "Certain actions, such as those that display a pop-up window, may only be invoked upon user interaction, for example by a mouse click or button press."},
  {2177, "The class %1 must be a subclass of %2."},
  {2178, "The Clipboard.generalClipboard object must be used instead of creating a new Clipboard."},
  {2179, "The Clipboard.generalClipboard object may only be read while processing a flash.events.Event.PASTE event."},
  {2180, "It is illegal to move AVM1 content (AS1 or AS2) to a different part of the displayList when it has been loaded into AVM2 (AS3) content."},
  {2181, "The TextLine class does not implement this property or method."},
  {2182, "Invalid fieldOfView value.  The value must be greater than 0 and less than 180."},
  {2184, "The ElementFormat object is locked and cannot be modified."},
  {2185, "The FontDescription object is locked and cannot be modified."},
  {2186, "Invalid focalLength %1."},
  {3612, "Programs must be in little endian format."},
  {3615, "AGAL validation failed: Program size below minimum length for %1 program."},
  {3620, "AGAL validation failed: Invalid opcode, value out of range: %2 at token %3 of %1 program."},
  {3638, "AGAL validation failed: Sampler register only allowed as second operand in texture instructions for %2 at token %3 of %1 program."},
  {3639, "AGAL validation failed: Indirect addressing only allowed in vertex programs for %2 at token %3 of %1 program."},
  {3640, "AGAL validation failed: Indirect addressing only allowed into constant registers for %2 at token %3 of %1 program."},
  {3646, "AGAL validation failed: Can not read from output register for %2 at token %3 of %1 program."},
  {3649, "AGAL validation failed: Sampler registers can not be written to for %2 at token %3 of %1 program."},
  {3651, "AGAL validation failed: Attribute registers can not be written to for %2 at token %3 of %1 program."},
  {3652, "AGAL validation failed: Constant registers can not be written to for %2 at token %3 of %1 program."},
  {3696, "AGAL validation failed: Second use of sampler register needs to specify the exact same properties. At token %3 of %1 program."},
  {3749, "AGAL validation failed: Depth output register index out of bounds for %2 at token %3 of %1 program."},
  {3780, "Requested width of backbuffer is not in allowed range %1 to %2."},
  {3781, "Requested height of backbuffer is not in allowed range %1 to %2."},
};
// clang-format on

constexpr std::uint32_t kFirstId = 1000;
constexpr std::uint32_t kLastId = 3807;

struct Table {
  std::array<std::optional<std::string_view>, kLastId - kFirstId + 1> templates{};
  std::array<bool, kLastId - kFirstId + 1> standard{};
  std::vector<std::string> placeholders;  // storage of the "Error #N" texts
};

const Table& table() {
  static const Table t = [] {
    Table t;
    std::size_t in_ranges = 0;
    for (const IdRange& r : kIdRanges) in_ranges += r.last - r.first + 1u;
    t.placeholders.reserve(in_ranges);
    for (const Text& text : kTexts) {
      t.templates[text.id - kFirstId] = text.text;
      t.standard[text.id - kFirstId] = true;
    }
    for (const IdRange& r : kIdRanges)
      for (std::uint32_t id = r.first; id <= r.last; ++id) {
        if (t.templates[id - kFirstId]) continue;
        t.placeholders.push_back("Error #" + std::to_string(id));
        t.templates[id - kFirstId] = t.placeholders.back();
      }
    return t;
  }();
  return t;
}

}  // namespace

std::optional<std::string_view> message_template(std::uint32_t id) {
  if (id < kFirstId || id > kLastId) return std::nullopt;
  return table().templates[id - kFirstId];
}

bool has_standard_text(std::uint32_t id) {
  if (id < kFirstId || id > kLastId) return false;
  return table().standard[id - kFirstId];
}

}  // namespace kestrune::avm2::error_messages
