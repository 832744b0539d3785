#pragma once
// ShaderPairAgal: the GPU backend's Stage3D program. It keeps what a program's
// two shaders need to be built for a draw, the sampler settings its texture
// instructions declare, and its compiled shader pairs, one per combination of
// vertex-attribute formats and texture kinds, the two most recently used kept.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "gpu/bind_group.hpp"
#include "gpu/device.hpp"
#include "gpu/shader.hpp"
#include "render/agal/translate.hpp"
#include "render/agal/types.hpp"
#include "render/context3d.hpp"

namespace render::gpu {

// A sampler's mipmap, wrap and filter codes in the bytecode's numbering.
using SamplerSetting = agal::SamplerSetting;
using DeclaredSamplers = agal::SamplerSettings;

// What sampler slot j holds at a draw.
enum class TextureKind : std::uint8_t { D2 = 0, Cube = 1, Nothing = 2 };
using agal::kNoAttribute;

struct ShaderCompileKey {
  // Per attribute slot va0 to va7 its Context3DVertexBufferFormat, or kNoAttribute.
  agal::VertexAttributeFormats vertex_attribute_formats{};
  std::array<TextureKind, 8> texture_kinds{};
  bool operator==(const ShaderCompileKey&) const = default;
};

// One stage's shader as GLSL, and the function that is its entry point.
struct TranslatedShader {
  std::string glsl;
  std::string entry_point;
};

// The shaders of one program for one key, written for these bindings: the
// vertex constants (128 vec4) at 0, the fragment constants (28 vec4) at 1,
// sampler j at 2 + j and texture j at 10 + j, attribute i at location i.
class ShaderTranslator {
public:
  virtual ~ShaderTranslator() = default;
  // The shader, or why the program cannot be built for the key.
  virtual base::Result<TranslatedShader, std::string> translate(::gpu::ShaderStage stage,
                                                                const ShaderCompileKey& key) const = 0;
};

// A program pair's two parsed AGAL programs, translated through the shader IR.
class AgalTranslator final : public ShaderTranslator {
public:
  AgalTranslator(agal::ParsedShader vertex, agal::ParsedShader fragment, agal::TranslationLimits limits)
      : vertex_(std::move(vertex)), fragment_(std::move(fragment)), limits_(limits) {}
  // Also refuses a fragment program whose texture instructions sample a slot
  // as another kind than the key has there (or as one with nothing bound).
  base::Result<TranslatedShader, std::string> translate(::gpu::ShaderStage stage,
                                                        const ShaderCompileKey& key) const override;

private:
  agal::ParsedShader vertex_;
  agal::ParsedShader fragment_;
  agal::TranslationLimits limits_;
};

struct CompiledShaderPair {
  ::gpu::ShaderModule vertex;
  std::string vertex_entry;
  ::gpu::ShaderModule fragment;
  std::string fragment_entry;
  ::gpu::BindGroupLayout layout;
};

// The bind-group layout for the key's texture kinds: bindings 0 and 1, then
// 2 + j and 10 + j for each slot j with a texture.
base::Result<::gpu::BindGroupLayout, ::gpu::Error> create_context3d_layout(const ::gpu::Device& device,
                                                                           const ShaderCompileKey& key);

class ShaderPairAgal final : public TypedHandle<ShaderPairAgal, Program3DHandleImpl> {
public:
  static constexpr std::size_t kCacheCapacity = 2;

  ShaderPairAgal(std::unique_ptr<const ShaderTranslator> translator, DeclaredSamplers sampler_settings)
      : translator_(std::move(translator)), sampler_settings_(sampler_settings) {}
  // Parses both programs and merges the fragment program's sampler settings.
  static base::Result<std::shared_ptr<ShaderPairAgal>, agal::AgalError> create(std::span<const std::uint8_t> vertex,
                                                                               std::span<const std::uint8_t> fragment,
                                                                               agal::TranslationLimits limits);
  std::string debug() const override { return "ShaderPairAgal"; }

  const DeclaredSamplers& sampler_settings() const { return sampler_settings_; }

  // The pair for the key from the cache, compiled and cached on a miss (the
  // least recently used entry replaced when the cache is full). A translation
  // failure is the translator's text; a compile failure the compiler's.
  base::Result<const CompiledShaderPair*, std::string> compile(const ShaderCompileKey& key,
                                                               const ::gpu::Device& device);
  // Oldest first.
  std::vector<ShaderCompileKey> cached_keys() const;

private:
  struct Entry {
    ShaderCompileKey key;
    CompiledShaderPair pair;
  };
  std::unique_ptr<const ShaderTranslator> translator_;
  DeclaredSamplers sampler_settings_;
  std::vector<Entry> compiled_;  // most recently used last
  bool compiling_ = false;
};

}  // namespace render::gpu
