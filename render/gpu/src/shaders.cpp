/*
 * Compiles the module for each shader named in OSTREL_RENDER_GPU_SHADERS and looks modules up by
 * id, so that one list drives both creation and lookup.
 */
#include "render/gpu/shaders.hpp"

namespace render::gpu {

base::Result<Shaders, ::gpu::Error> Shaders::create(const ::gpu::Device& device) {
  auto compile = [&](ShaderId id) {
    return device.create_shader_module({std::string(shader_label(id)), shader_source(id), {}});
  };
#define OSTREL_RENDER_GPU_SHADER_COMPILE(member, label, prefix) OSTREL_TRY(compile(ShaderId::member)),
  // Modules are filled in by position, so the list order has to match the member order.
  return Shaders{OSTREL_RENDER_GPU_SHADERS(OSTREL_RENDER_GPU_SHADER_COMPILE)};
#undef OSTREL_RENDER_GPU_SHADER_COMPILE
}

const ::gpu::ShaderModule& Shaders::module(ShaderId id) const {
  switch (id) {
#define OSTREL_RENDER_GPU_SHADER_CASE(member, label, prefix) \
  case ShaderId::member: return member;
    OSTREL_RENDER_GPU_SHADERS(OSTREL_RENDER_GPU_SHADER_CASE)
#undef OSTREL_RENDER_GPU_SHADER_CASE
  }
  OSTREL_UNREACHABLE();
}

const ::gpu::ShaderModule& Shaders::blend(std::size_t complex_blend) const {
  if (complex_blend >= kComplexBlendCount) OSTREL_UNREACHABLE();
  // Index 0 gives blend_multiply and 1 the enumerator after it, so the blend ids must stay
  // contiguous.
  return module(static_cast<ShaderId>(static_cast<std::size_t>(ShaderId::blend_multiply) + complex_blend));
}

}  // namespace render::gpu
