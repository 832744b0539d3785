/*
 * Looks up a fault's text by its enum value, so the macro list must follow the enumerators' order
 * from zero.
 */
#include "render/gpu/context3d/fault.hpp"

namespace render::gpu {

std::string_view context3d_fault_message(Context3DFault fault) {
  static constexpr std::string_view kMessages[] = {
#define OSTREL_CONTEXT3D_FAULT_TEXT(kind, message) message,
      OSTREL_CONTEXT3D_FAULTS(OSTREL_CONTEXT3D_FAULT_TEXT)
#undef OSTREL_CONTEXT3D_FAULT_TEXT
  };
  return kMessages[static_cast<std::size_t>(fault)];
}

}  // namespace render::gpu
