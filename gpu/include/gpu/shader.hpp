#pragma once
// Shader modules from GLSL 4.50 (Vulkan dialect) compiled to SPIR-V at run time.
//
// One module may hold several entry points of different stages. Each entry point
// is compiled on its own: the compiler sees the macro OSTREL_VERTEX or
// OSTREL_FRAGMENT for the stage, and the entry point's function name is defined to
// `main`, so a source keeps stage-specific inputs and outputs under #ifdef and
// names its functions after the entry points:
//
//   #ifdef OSTREL_VERTEX
//   layout(location = 0) in vec2 position;
//   void main_vertex() { gl_Position = vec4(position, 0.0, 1.0); }
//   #endif
//
// Override constants are specialisation constants (`layout(constant_id = N)
// const bool late_saturate = false;`), set by their GLSL name at pipeline creation.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gpu/types.hpp"

namespace gpu {

namespace detail {
struct ShaderModuleImpl;
}

enum class ShaderStage : std::uint8_t { Vertex, Fragment };

struct ShaderEntryPoint {
  ShaderStage stage;
  std::string name;
};

struct ShaderModuleDescriptor {
  std::string label;
  std::string source;  // GLSL 4.50
  // Empty means the two usual entry points, "main_vertex" and "main_fragment".
  std::vector<ShaderEntryPoint> entry_points;
};

class ShaderModule {
public:
  explicit ShaderModule(std::shared_ptr<detail::ShaderModuleImpl> impl) : impl_(std::move(impl)) {}
  bool has_entry_point(ShaderStage stage, const std::string& name) const;
  bool operator==(const ShaderModule& other) const { return impl_ == other.impl_; }
  const std::shared_ptr<detail::ShaderModuleImpl>& impl() const { return impl_; }

private:
  std::shared_ptr<detail::ShaderModuleImpl> impl_;
};

}  // namespace gpu
