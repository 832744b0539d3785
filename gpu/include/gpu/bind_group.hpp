/*
 * Describes which resources a shader can reach and carries the handles made from those
 * descriptions. Layout entries give the kind of resource at each binding number, a bind group
 * descriptor pairs a layout with actual resources, and a pipeline layout descriptor lists several
 * bind group layouts. The three handle classes share one pattern: a copy shares the same
 * implementation object.
 */
#pragma once
// Bind-group layouts, bind groups and pipeline layouts. A bind group holds its
// buffers, views and samplers alive for as long as it lives.
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "gpu/buffer.hpp"
#include "gpu/sampler.hpp"
#include "gpu/texture.hpp"
#include "gpu/types.hpp"

namespace gpu {

namespace detail {
// Left incomplete here; shared_ptr can hold and copy them without their definitions.
struct BindGroupLayoutImpl;
struct BindGroupImpl;
struct PipelineLayoutImpl;
}  // namespace detail

enum class BufferBindingType : std::uint8_t { Uniform, Storage, ReadOnlyStorage };
struct BufferBindingLayout {
  BufferBindingType type = BufferBindingType::Uniform;
  bool has_dynamic_offset = false;
  std::uint64_t min_binding_size = 0;  // 0: no minimum
};

enum class SamplerBindingType : std::uint8_t { Filtering, NonFiltering, Comparison };
struct SamplerBindingLayout {
  SamplerBindingType type = SamplerBindingType::Filtering;
};

enum class TextureSampleType : std::uint8_t { FloatFilterable, FloatNonFilterable, Depth, Sint, Uint };
struct TextureBindingLayout {
  TextureSampleType sample_type = TextureSampleType::FloatFilterable;
  TextureViewDimension view_dimension = TextureViewDimension::D2;
  bool multisampled = false;
};

struct BindGroupLayoutEntry {
  std::uint32_t binding = 0;
  ShaderStages visibility = ShaderStages::None;
  // A default entry holds the first alternative, a uniform buffer layout, and is visible to no
  // shader stage.
  std::variant<BufferBindingLayout, SamplerBindingLayout, TextureBindingLayout> type;
};

struct BindGroupLayoutDescriptor {
  std::string label;
  std::vector<BindGroupLayoutEntry> entries;
};

class BindGroupLayout {
public:
  explicit BindGroupLayout(std::shared_ptr<detail::BindGroupLayoutImpl> impl) : impl_(std::move(impl)) {}
  // Compares identity, not contents: two layouts with separate implementation objects differ even
  // if their entries match.
  bool operator==(const BindGroupLayout& other) const { return impl_ == other.impl_; }
  // Returns a reference into this handle; copy the shared_ptr to keep it beyond the handle's life.
  const std::shared_ptr<detail::BindGroupLayoutImpl>& impl() const { return impl_; }

private:
  std::shared_ptr<detail::BindGroupLayoutImpl> impl_;
};

struct BindGroupEntry {
  std::uint32_t binding = 0;
  // Has no default, because Buffer cannot be default-constructed, so each entry must name its
  // resource. In a BufferBinding, size 0 means up to the buffer's end.
  std::variant<BufferBinding, Sampler, TextureView> resource;
};

struct BindGroupDescriptor {
  std::string label;
  // Must be given when the descriptor is built, since BindGroupLayout has no default constructor.
  BindGroupLayout layout;
  std::vector<BindGroupEntry> entries;
};

class BindGroup {
public:
  explicit BindGroup(std::shared_ptr<detail::BindGroupImpl> impl) : impl_(std::move(impl)) {}
  bool operator==(const BindGroup& other) const { return impl_ == other.impl_; }
  const std::shared_ptr<detail::BindGroupImpl>& impl() const { return impl_; }

private:
  std::shared_ptr<detail::BindGroupImpl> impl_;
};

struct PipelineLayoutDescriptor {
  std::string label;
  std::vector<BindGroupLayout> bind_group_layouts;
};

class PipelineLayout {
public:
  explicit PipelineLayout(std::shared_ptr<detail::PipelineLayoutImpl> impl) : impl_(std::move(impl)) {}
  bool operator==(const PipelineLayout& other) const { return impl_ == other.impl_; }
  const std::shared_ptr<detail::PipelineLayoutImpl>& impl() const { return impl_; }

private:
  std::shared_ptr<detail::PipelineLayoutImpl> impl_;
};

}  // namespace gpu
