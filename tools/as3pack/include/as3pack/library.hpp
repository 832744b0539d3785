#pragma once
// The built-in class library as the engine loads it. pack_library takes the
// merged ABC file that the compiler wrote and
//  - puts the top-level script at index 1 and the other script at index 0,
//  - checks that Object is class 0, Class class 1, and that script 1 defines
//    exactly the top-level names (script 0 none of them),
//  - writes natives' result types that name a Vector of a class as type
//    names (native_result_types.hpp),
//  - gives every definition in a package namespace its API-version mark,
//  - collects the natives: native methods (by method number, with the C++
//    function that serves each), class hooks (by class index), the fast-call
//    list and the private slots that natives read by slot number,
//  - removes the packer's own metadata from the file.
// Every violated rule is reported; the messages say which definition broke it.
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "swf/avm2/types.hpp"

namespace as3pack {

inline constexpr std::uint8_t NATIVE_FLAG = 0x20;

// The metadata the library's sources use to talk to the packer. None of it
// survives into the packed file.
inline constexpr std::string_view META_NATIVE = "Native";       // [Native("cpp::function")]
inline constexpr std::string_view META_FAST_CALL = "FastCall";  // [FastCall]
inline constexpr std::string_view META_HOOKS = "NativeHooks";   // [NativeHooks(instance_allocator="…", …)]
inline constexpr std::string_view META_API = "API";             // [API("SWF_12")]

struct NativeMethod {
  std::uint32_t method_index = 0;
  std::string function;      // C++ path below the engine's globals namespace
  std::string display_name;  // "flash.display::MovieClip/gotoAndPlay"
  bool fast_call = false;
};

enum class HookKind : std::uint8_t { InstanceAllocator, CallHandler, CustomConstructor };
inline constexpr std::string_view HOOK_KEYS[] = {"instance_allocator", "call_handler", "custom_constructor"};

struct ClassHook {
  std::uint32_t class_index = 0;
  HookKind kind = HookKind::InstanceAllocator;
  std::string function;
  std::string class_name;
};

struct PrivateSlot {
  std::uint32_t class_index = 0;
  std::string class_name;
  std::string name;              // the AS3 name: "_dispatchList"
  bool is_static = false;        // a slot of the class object rather than of instances
  std::uint32_t slot_index = 0;  // the engine's slot index (slot id - 1)
  std::string constant;          // C++ path of the generated constant
};

struct PackedLibrary {
  swf::avm2::types::AbcFile abc;
  std::vector<NativeMethod> natives;  // by method index
  std::vector<ClassHook> hooks;       // by class index, then kind
  std::vector<PrivateSlot> slots;
  // The public instance slots, whose numbers natives that read an object by
  // slot position (the filter classes) check at build time: slots.hpp only.
  std::vector<PrivateSlot> public_slots;
};

// The names script 1 must define, and only script 1.
const std::vector<std::string>& toplevel_definitions();
// Index 0 to 70 of the API-version names ("AllVersions", "AIR_1_0", …).
int api_version_index(std::string_view name);

base::Result<PackedLibrary, std::string> pack_library(swf::avm2::types::AbcFile abc);

}  // namespace as3pack
