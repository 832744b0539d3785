#include "render/shader_ir/types.hpp"

#include <algorithm>

namespace render::shader_ir {

// A module holds a handful of types, so a scan beats a hash of every member.
TypeHandle TypeArena::add(Type type) {
  auto found = std::find(types_.begin(), types_.end(), type);
  if (found != types_.end()) return {static_cast<std::uint32_t>(found - types_.begin())};
  types_.push_back(std::move(type));
  return {static_cast<std::uint32_t>(types_.size() - 1)};
}

}  // namespace render::shader_ir
