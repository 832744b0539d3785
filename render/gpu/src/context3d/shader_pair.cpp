/*
 * Turns a pair of AGAL programs into device shader modules, specialised for the vertex formats and
 * texture kinds in a ShaderCompileKey. ShaderPairAgal::create parses both programs once and gives
 * them to an AgalTranslator. compile then asks that translator for GLSL per stage, makes the
 * modules and the bind group layout, and keeps the result in a bounded cache. Translation and
 * device errors reach its caller as strings.
 */
#include "render/gpu/context3d/shader_pair.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "base/fatal.hpp"
#include "render/agal/parse.hpp"
#include "render/shader_ir/glsl.hpp"
#include "render/shader_ir/validator.hpp"

namespace render::gpu {

// Uses the same numbering as the entries in build_pipeline: a cube texture in slot 1 gives a
// sampler at 3 and a cube view at 11, while a kind of Nothing gives neither.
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

base::Result<std::shared_ptr<ShaderPairAgal>, agal::AgalError> ShaderPairAgal::create(
    std::span<const std::uint8_t> vertex, std::span<const std::uint8_t> fragment, agal::TranslationLimits limits) {
  agal::ParsedShader vertex_program = OSTREL_TRY(agal::parse_agal(vertex));
  agal::ParsedShader fragment_program = OSTREL_TRY(agal::parse_agal(fragment));
  // Has to run before fragment_program is moved into the translator.
  const DeclaredSamplers samplers = OSTREL_TRY(agal::merge_sampler_configs(fragment_program));
  return std::make_shared<ShaderPairAgal>(
      std::make_unique<AgalTranslator>(std::move(vertex_program), std::move(fragment_program), limits), samplers);
}

base::Result<TranslatedShader, std::string> AgalTranslator::translate(::gpu::ShaderStage stage,
                                                                      const ShaderCompileKey& key) const {
  const bool vertex = stage == ::gpu::ShaderStage::Vertex;
  if (!vertex) {
    // A texture of another kind than the program samples, or none at all, is reported with its
    // register before any translation. Registers beyond the key's slots are skipped, which keeps
    // the lookup in range.
    for (const agal::Operation& op : fragment_.operations) {
      const auto* sampler = std::get_if<agal::SamplerField>(&op.source2);
      if (op.opcode != agal::Opcode::Tex || !sampler || sampler->reg_num >= key.texture_kinds.size()) continue;
      const TextureKind wanted = sampler->dimension == agal::Dimension::Cube ? TextureKind::Cube : TextureKind::D2;
      const TextureKind bound = key.texture_kinds[sampler->reg_num];
      if (bound != wanted) {
        // Indexed by TextureKind, so the order must follow the enum.
        constexpr const char* kNames[] = {"2-D", "cube", "no"};
        return std::unexpected(fmt::format("fs{} is sampled as a {} texture but {} texture is bound", sampler->reg_num,
                                           kNames[static_cast<int>(wanted)], kNames[static_cast<int>(bound)]));
      }
    }
  }
  auto module = agal::agal_to_ir(vertex ? vertex_ : fragment_, key.vertex_attribute_formats, limits_);
  if (!module) return std::unexpected(module.error().message());
  auto info = shader_ir::validate(*module);
  if (!info) return std::unexpected(info.error().message());
  shader_ir::GlslOutput glsl = shader_ir::write_glsl(*module, *info);
  // front() below needs at least one entry point.
  if (glsl.entry_points.empty()) return std::unexpected(std::string("the translation has no entry point"));
  return TranslatedShader{std::move(glsl.source), std::move(glsl.entry_points.front().glsl_name)};
}

// The returned pointer refers to an element of compiled_, so rely on it only until the next call:
// a hit reorders the entries, and a miss may erase or reallocate them.
base::Result<const CompiledShaderPair*, std::string> ShaderPairAgal::compile(const ShaderCompileKey& key,
                                                                             const ::gpu::Device& device) {
  auto hit = std::find_if(compiled_.begin(), compiled_.end(), [&](const Entry& e) { return e.key == key; });
  if (hit != compiled_.end()) {
    // Moves the hit to the back, so entries run from least to most recently used: with A, B, C, a
    // hit on A leaves B, C, A.
    std::rotate(hit, hit + 1, compiled_.end());
    return &compiled_.back().pair;
  }
  // Stops compile from being entered again while a build is running.
  if (compiling_) base::fatal("A program's shader cache is already in use");
  compiling_ = true;
  // Inside the lambda an early error return ends only the lambda, so compiling_ is cleared after a
  // failed build too.
  auto built = [&]() -> base::Result<CompiledShaderPair, std::string> {
    using Stage = std::pair<::gpu::ShaderModule, std::string>;
    auto module = [&](::gpu::ShaderStage stage, const char* label) -> base::Result<Stage, std::string> {
      TranslatedShader shader = OSTREL_TRY(translator_->translate(stage, key));
      // The entry point is copied here, not moved, since the Stage below still takes it.
      auto made = device.create_shader_module({label, std::move(shader.glsl), {{stage, shader.entry_point}}});
      if (!made) return std::unexpected(made.error().message);
      return Stage{std::move(*made), std::move(shader.entry_point)};
    };
    Stage vertex = OSTREL_TRY(module(::gpu::ShaderStage::Vertex, "AGAL vertex shader"));
    Stage fragment = OSTREL_TRY(module(::gpu::ShaderStage::Fragment, "AGAL fragment shader"));
    auto layout = create_context3d_layout(device, key);
    if (!layout) return std::unexpected(layout.error().message);
    return CompiledShaderPair{std::move(vertex.first), std::move(vertex.second), std::move(fragment.first),
                              std::move(fragment.second), std::move(*layout)};
  }();
  compiling_ = false;
  if (!built) return std::unexpected(std::move(built.error()));
  // The front is the least recently used entry. Failed builds have returned by now, so they
  // neither evict an entry nor fill a slot.
  if (compiled_.size() == kCacheCapacity) compiled_.erase(compiled_.begin());
  compiled_.push_back({key, std::move(*built)});
  return &compiled_.back().pair;
}

// Keys come out from least to most recently used.
std::vector<ShaderCompileKey> ShaderPairAgal::cached_keys() const {
  std::vector<ShaderCompileKey> keys;
  for (const Entry& entry : compiled_) keys.push_back(entry.key);
  return keys;
}

}  // namespace render::gpu
