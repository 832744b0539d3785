#pragma once
// ShaderPairAgal: the GPU backend's Stage3D program. It keeps what a program's
// two shaders need to be built for a draw, the sampler settings its texture
// instructions declare, and its compiled shader pairs, one per combination of
// vertex-attribute formats and texture kinds, the two most recently used kept.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "gpu/bind_group.hpp"
#include "gpu/device.hpp"
#include "gpu/shader.hpp"
#include "render/context3d.hpp"

namespace render::gpu {

// A sampler's mipmap, wrap and filter codes in the bytecode's numbering:
// mipmap 0 disable, 1 nearest, 2 linear; wrap 0 clamp, 1 repeat,
// 2 clamp_u_repeat_v, 3 repeat_u_clamp_v; filter 0 nearest, 1 linear,
// 2 to 5 anisotropic 2x to 16x.
struct SamplerSetting {
  std::uint8_t mipmap = 0;
  std::uint8_t wrap = 0;
  std::uint8_t filter = 0;
  bool operator==(const SamplerSetting&) const = default;
};
using DeclaredSamplers = std::array<std::optional<SamplerSetting>, 8>;

// What sampler slot j holds at a draw.
enum class TextureKind : std::uint8_t { D2 = 0, Cube = 1, Nothing = 2 };
inline constexpr std::uint8_t kNoAttribute = 255;

struct ShaderCompileKey {
  // Per attribute slot va0 to va7 its Context3DVertexBufferFormat, or kNoAttribute.
  std::array<std::uint8_t, 8> vertex_attribute_formats{};
  std::array<TextureKind, 8> texture_kinds{};
  bool operator==(const ShaderCompileKey&) const = default;
};

// The shaders of one program for one key, written for these bindings: the
// vertex constants (128 vec4) at 0, the fragment constants (28 vec4) at 1,
// sampler j at 2 + j and texture j at 10 + j, attribute i at location i; the
// entry points are "main_vertex" and "main_fragment".
class ShaderTranslator {
public:
  virtual ~ShaderTranslator() = default;
  // The GLSL source, or why the program cannot be built for the key.
  virtual base::Result<std::string, std::string> translate(::gpu::ShaderStage stage,
                                                           const ShaderCompileKey& key) const = 0;
};

struct CompiledShaderPair {
  ::gpu::ShaderModule vertex;
  ::gpu::ShaderModule fragment;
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
