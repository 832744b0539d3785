#pragma once
// Descriptors: the device-wide GPU objects every draw uses (layouts, samplers,
// shaders, the unit quad) and the two caches of pipelines, one set per
// (sample count, format). Built once per backend and shared.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>

#include "base/result.hpp"
#include "gpu/device.hpp"
#include "gpu/instance.hpp"
#include "render/gpu/filters.hpp"
#include "render/gpu/guarded_mutex.hpp"
#include "render/gpu/pipelines.hpp"
#include "render/gpu/shaders.hpp"

namespace render::gpu {

inline constexpr std::uint64_t kGlobalsSize = 64;
inline constexpr std::uint64_t kTransformsSize = 96;
inline constexpr std::uint64_t kTextureTransformsSize = 64;
inline constexpr std::uint64_t kGradientRecordSize = 16;

struct BindLayouts {
  static base::Result<BindLayouts, ::gpu::Error> create(const ::gpu::Device& device);

  ::gpu::BindGroupLayout globals;
  ::gpu::BindGroupLayout transforms;
  ::gpu::BindGroupLayout bitmap;
  ::gpu::BindGroupLayout gradient;
  ::gpu::BindGroupLayout blend;
  ::gpu::BindGroupLayout alpha_mask;
  // The bitmap's bindings with a multisampled texture: the resolve as a draw.
  ::gpu::BindGroupLayout resolve;
};

struct BitmapSamplers {
  static base::Result<BitmapSamplers, ::gpu::Error> create(const ::gpu::Device& device);

  // 0 repeat linear, 1 repeat nearest, 2 clamp linear, 3 clamp nearest, then
  // (clamp u, repeat v) and (repeat u, clamp v), linear and nearest each.
  std::vector<::gpu::Sampler> samplers;
  // Keyed by (anisotropy level 2, 4, 8 or 16, address u, address v).
  std::map<std::tuple<std::uint16_t, ::gpu::AddressMode, ::gpu::AddressMode>, ::gpu::Sampler> anisotropic;

  // The sampler of a shape's bitmap fill.
  const ::gpu::Sampler& for_fill(bool repeating, bool smoothed) const {
    return samplers[(repeating ? 0 : 2) + (smoothed ? 0 : 1)];
  }
  // Every whole-target texture draw (copies, blends, masks).
  const ::gpu::Sampler& clamp_nearest() const { return samplers[3]; }
};

// The unit quad and its line forms, and the identity texture transform.
struct Quad {
  static base::Result<Quad, ::gpu::Error> create(const ::gpu::Device& device);

  ::gpu::Buffer vertices_pos;
  ::gpu::Buffer vertices_pos_color;
  ::gpu::Buffer filter_vertices;
  ::gpu::Buffer indices;
  ::gpu::Buffer indices_line;
  ::gpu::Buffer indices_line_rect;
  ::gpu::Buffer texture_transforms;
};

class Descriptors {
public:
  static base::Result<std::shared_ptr<Descriptors>, ::gpu::Error> create(::gpu::Adapter adapter, ::gpu::Device device,
                                                                         ::gpu::Queue queue);

  // The set for the key, built on first request and shared afterwards.
  base::Result<std::shared_ptr<const Pipelines>, ::gpu::Error> pipelines(std::uint32_t sample_count,
                                                                         ::gpu::TextureFormat format);
  base::Result<std::shared_ptr<const ::gpu::RenderPipeline>, ::gpu::Error> copy_pipeline(::gpu::TextureFormat format,
                                                                                         std::uint32_t sample_count);
  // The pipeline that averages a multisampled texture into a single-sample one.
  base::Result<std::shared_ptr<const ::gpu::RenderPipeline>, ::gpu::Error> resolve_pipeline(
      ::gpu::TextureFormat format);

  ::gpu::Adapter adapter;
  ::gpu::Device device;
  ::gpu::Queue queue;
  ::gpu::Limits limits;
  BindLayouts bind_layouts;
  BitmapSamplers bitmap_samplers;
  Shaders shaders;
  Quad quad;
  FilterPrograms filters;
  ::gpu::Backend backend;
  // Multisampled targets are resolved by a draw rather than by the render
  // pass: a software driver compiles its own resolve afresh in every process,
  // while the draw's shader comes from the driver's shader cache (on lavapipe
  // about 50 ms of a second start's first frame).
  bool resolves_by_draw = false;

  Descriptors(::gpu::Adapter adapter, ::gpu::Device device, ::gpu::Queue queue, BindLayouts layouts,
              BitmapSamplers samplers, Shaders shaders, Quad quad, FilterPrograms filters);

private:
  struct KeyHash {
    std::size_t operator()(const std::pair<std::uint32_t, ::gpu::TextureFormat>& key) const {
      return (std::size_t{key.first} << 8) ^ static_cast<std::size_t>(key.second);
    }
  };
  using Key = std::pair<std::uint32_t, ::gpu::TextureFormat>;

  GuardedMutex pipelines_mutex_{"Pipelines should not be already locked"};
  std::unordered_map<Key, std::shared_ptr<const Pipelines>, KeyHash> pipelines_;
  GuardedMutex copy_mutex_{"Pipelines should not be already locked"};
  std::unordered_map<Key, std::shared_ptr<const ::gpu::RenderPipeline>, KeyHash> copy_pipelines_;
  std::unordered_map<Key, std::shared_ptr<const ::gpu::RenderPipeline>, KeyHash> resolve_pipelines_;
};

}  // namespace render::gpu
