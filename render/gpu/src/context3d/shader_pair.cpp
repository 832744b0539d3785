#include "render/gpu/context3d/shader_pair.hpp"

#include <algorithm>

#include "base/fatal.hpp"

namespace render::gpu {

base::Result<::gpu::BindGroupLayout, ::gpu::Error> create_context3d_layout(const ::gpu::Device& device,
                                                                           const ShaderCompileKey& key) {
  std::vector<::gpu::BindGroupLayoutEntry> entries;
  entries.push_back({0, ::gpu::ShaderStages::Vertex, ::gpu::BufferBindingLayout{}});
  entries.push_back({1, ::gpu::ShaderStages::Fragment, ::gpu::BufferBindingLayout{}});
  for (std::uint32_t j = 0; j < key.texture_kinds.size(); ++j) {
    const TextureKind kind = key.texture_kinds[j];
    if (kind == TextureKind::Nothing) continue;
    entries.push_back({2 + j, ::gpu::ShaderStages::Fragment, ::gpu::SamplerBindingLayout{}});
    entries.push_back(
        {10 + j, ::gpu::ShaderStages::Fragment,
         ::gpu::TextureBindingLayout{
             ::gpu::TextureSampleType::FloatFilterable,
             kind == TextureKind::Cube ? ::gpu::TextureViewDimension::Cube : ::gpu::TextureViewDimension::D2, false}});
  }
  return device.create_bind_group_layout({{}, std::move(entries)});
}

base::Result<const CompiledShaderPair*, std::string> ShaderPairAgal::compile(const ShaderCompileKey& key,
                                                                             const ::gpu::Device& device) {
  auto hit = std::find_if(compiled_.begin(), compiled_.end(), [&](const Entry& e) { return e.key == key; });
  if (hit != compiled_.end()) {
    std::rotate(hit, hit + 1, compiled_.end());
    return &compiled_.back().pair;
  }
  if (compiling_) base::fatal("A program's shader cache is already in use");
  compiling_ = true;
  auto built = [&]() -> base::Result<CompiledShaderPair, std::string> {
    auto module = [&](::gpu::ShaderStage stage, const char* label,
                      const char* entry) -> base::Result<::gpu::ShaderModule, std::string> {
      std::string source = OSTREL_TRY(translator_->translate(stage, key));
      auto made = device.create_shader_module({label, std::move(source), {{stage, entry}}});
      if (!made) return std::unexpected(made.error().message);
      return *made;
    };
    ::gpu::ShaderModule vertex = OSTREL_TRY(module(::gpu::ShaderStage::Vertex, "AGAL vertex shader", "main_vertex"));
    ::gpu::ShaderModule fragment = OSTREL_TRY(
        module(::gpu::ShaderStage::Fragment, "AGAL fragment shader", "main_fragment"));
    auto layout = create_context3d_layout(device, key);
    if (!layout) return std::unexpected(layout.error().message);
    return CompiledShaderPair{std::move(vertex), std::move(fragment), std::move(*layout)};
  }();
  compiling_ = false;
  if (!built) return std::unexpected(std::move(built.error()));
  if (compiled_.size() == kCacheCapacity) compiled_.erase(compiled_.begin());
  compiled_.push_back({key, std::move(*built)});
  return &compiled_.back().pair;
}

std::vector<ShaderCompileKey> ShaderPairAgal::cached_keys() const {
  std::vector<ShaderCompileKey> keys;
  for (const Entry& entry : compiled_) keys.push_back(entry.key);
  return keys;
}

}  // namespace render::gpu
